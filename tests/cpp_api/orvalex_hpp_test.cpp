// The header's own promises: how handles copy and move, creation by ProgID
// and through the library, errors with the component's exact descriptions,
// refused input, no leak over many handle copies, the thread check, progress
// events and HttpPost.
#include <gtest/gtest.h>

#include <thread>

#include "cpp_api/raw_calls.h"
#include "net/loopback_http_server.h"
#include "orvalex.hpp"
#include "platform_com/registry_scope.h"
#include "support/temp_dir.h"

namespace {

// Handles copy and move as documented; the RAII owners of raw results too.
static_assert(std::is_copy_constructible_v<orvalex::Node> &&
              std::is_copy_assignable_v<orvalex::Node>);
static_assert(std::is_nothrow_move_constructible_v<orvalex::Node> &&
              std::is_nothrow_move_assignable_v<orvalex::Node>);
static_assert(std::is_nothrow_copy_constructible_v<orvalex::com_ptr<IOrvalexXml>> &&
              std::is_nothrow_move_constructible_v<orvalex::com_ptr<IOrvalexXml>>);
static_assert(std::is_copy_constructible_v<orvalex::bstr> &&
              std::is_nothrow_move_constructible_v<orvalex::bstr>);
static_assert(!std::is_copy_constructible_v<orvalex::connection> &&
              std::is_nothrow_move_constructible_v<orvalex::connection>);
static_assert(!std::is_copy_constructible_v<orvalex::apartment>);
static_assert(std::is_base_of_v<std::runtime_error, orvalex::error>);
static_assert(
    std::is_same_v<std::iterator_traits<orvalex::child_range::iterator>::iterator_category,
                   std::random_access_iterator_tag>);
static_assert(!std::is_convertible_v<IOrvalexXml*, orvalex::Node>, "wrapping is explicit");

// The identifiers the header carries are the interface's own.
TEST(OrvalexHpp, IdentifiersAreThoseOfTheInterface) {
    EXPECT_TRUE(orvalex::detail::same_iid(orvalex::detail::iid_node, IID_IOrvalexXml));
    EXPECT_TRUE(orvalex::detail::same_iid(orvalex::detail::iid_events, DIID__IOrvalexXmlEvents));
    EXPECT_TRUE(orvalex::detail::same_iid(orvalex::detail::clsid_node, CLSID_OrvalexXml));
    EXPECT_TRUE(orvalex::detail::same_iid(orvalex::detail::iid_dispatch, IID_IDispatch));
    EXPECT_TRUE(orvalex::detail::same_iid(orvalex::detail::iid_cp_container,
                                          IID_IConnectionPointContainer));
}

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

// The component's own view of live objects: DllCanUnloadNow is S_OK exactly
// when no object and no lock is left.
HRESULT canUnloadNow() {
    HMODULE module = LoadLibraryA(ORVALEX_LIBRARY);
    auto f = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
    const HRESULT hr = f ? f() : E_FAIL;
    FreeLibrary(module);
    return hr;
}

TEST(OrvalexHpp, CreatesByProgIdWhenRegisteredAndThroughTheLibraryOtherwise) {
    RegistryScope registry;
    // Not registered: the library's class factory; a library that is not there is a clear error.
    orvalex::Node fresh = orvalex::Node::create();
    EXPECT_EQ(fresh.tag(), "unnamed");
    EXPECT_EQ(fresh.children().size(), 0u);
    try {
        orvalex::Node::create("/nonexistent/liborvalexxml.so");
        FAIL() << "no error";
    } catch (const orvalex::error& e) {
        EXPECT_EQ(e.hresult(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
        EXPECT_STREQ(e.what(),
                     "the component library /nonexistent/liborvalexxml.so could not be loaded");
    }
    // Registered: the ProgID serves, and the fallback library is not needed.
    ASSERT_EQ(raw::readFile(registry.path()).find("OrvalexXml.OrvalexXml"), std::string::npos);
    const std::string regsvr =
        std::string(ORVALEX_REGSVR_PATH) + " " + ORVALEX_LIBRARY + " >/dev/null";
    ASSERT_EQ(std::system(regsvr.c_str()), 0);
    orvalex::Node registered = orvalex::Node::create("/nonexistent/liborvalexxml.so");
    EXPECT_EQ(registered.tag(), "unnamed");
}

// Calls what throws and gives the error.
template <class F>
orvalex::error thrown(F f) {
    try {
        f();
    } catch (const orvalex::error& e) {
        return e;
    }
    return orvalex::error(S_OK, "<nothing thrown>", "");
}

TEST(OrvalexHpp, FailuresThrowTheDescriptionAndSourceTheComponentPublished) {
    RegistryScope registry;
    TempDir dir;
    // Each failing member, through the header and through the raw interface.
    struct Case {
        const char* name;
        std::function<void()> viaHeader;
        std::function<HRESULT(IOrvalexXml*)> viaRaw;
        const char* contains;
    };
    const std::string unwritable = dir.file("missing/dir/out.xml");
    const Case cases[] = {
        {"parse", [] { orvalex::parse("<<"); },
         [](IOrvalexXml* p) {
             LONG ok;
             return p->LoadXml(raw::Arg("<<"), &ok);
         },
         ""},
        {"save", [&] { orvalex::Node::create().save(unwritable); },
         [&](IOrvalexXml* p) { return p->SaveXml(raw::Arg(unwritable)); }, "Failed to write file"},
        {"get_bytes", [] { orvalex::Node::create().get_bytes(); },
         [](IOrvalexXml* p) {
             VARIANT v;
             VariantInit(&v);
             return p->GetBinaryContent(0, 0, raw::Arg(""), &v);
         },
         "Failed to decode base64 data"},
        {"set_bytes",
         [] {
             orvalex::Node::create().set_bytes(std::string(), {true, {}});
         },
         [](IOrvalexXml* p) {
             SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 0);
             VARIANT v;
             v.vt = VT_ARRAY | VT_UI1;
             v.parray = array;
             const HRESULT hr = p->SetBinaryContent(1, 0, raw::Arg(""), v);
             SafeArrayDestroy(array);
             return hr;
         },
         "Failed to append data to Zip object"},
        {"get_bytes unzip",
         [] {
             orvalex::Node n = orvalex::Node::create();
             n.set_bytes(std::string("not deflate"));
             n.get_bytes({true, {}});
         },
         [](IOrvalexXml* p) {
             p->put_Content(raw::Arg("bm90IGRlZmxhdGU=\r\n"));
             VARIANT v;
             VariantInit(&v);
             return p->GetBinaryContent(1, 0, raw::Arg(""), &v);
         },
         "Failed to unzip data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const orvalex::error e = thrown(c.viaHeader);
        orvalex::Node rawNode = orvalex::Node::create();
        ASSERT_EQ(c.viaRaw(rawNode.get()), E_FAIL);
        const std::string published = raw::lastDescription();
        EXPECT_EQ(e.hresult(), E_FAIL);
        EXPECT_EQ(e.description(), published);
        if (!published.empty()) {
            EXPECT_STREQ(e.what(), published.c_str());
        }
        EXPECT_EQ(e.source(), "OrvalexXml.OrvalexXml");
        EXPECT_NE(e.description().find(c.contains), std::string::npos) << e.description();
    }

    // A failed load of a file is reported by the component as success with
    // a flag; the header throws with the log's text.
    const std::string missing = dir.file("no such file.xml");
    const orvalex::error e = thrown([&] { orvalex::load(missing); });
    orvalex::Node rawNode = orvalex::Node::create();
    LONG ok = 1;
    ASSERT_EQ(rawNode.get()->LoadXmlFile(raw::Arg(missing), &ok), S_OK);
    ASSERT_EQ(ok, 0);
    std::string log = raw::str(rawNode.get(), &IOrvalexXml::get_ErrorLogText);
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    EXPECT_EQ(e.hresult(), E_FAIL);
    EXPECT_EQ(e.description(), log);
    EXPECT_NE(log.find("Orvalex parser failed to parse file"), std::string::npos) << log;
    EXPECT_NE(log.find(missing), std::string::npos) << log;

    // The parser logs nothing of its own: what() still says what failed.
    EXPECT_STREQ(thrown([] { orvalex::parse("not xml"); }).what(),
                 "LoadXml failed: the text is not XML the parser accepts");
    // The exact text of a published summary, as a user reads it.
    EXPECT_EQ(thrown([] { orvalex::Node::create().get_bytes(); }).description(),
              "(GetBinaryContent)\nFailed to decode base64 data");

    // The nothrow forms give the same errors as values.
    orvalex::result<orvalex::Node> bad = orvalex::parse("<<", orvalex::nothrow);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().hresult, E_FAIL);
    EXPECT_EQ(bad.error().source, "OrvalexXml.OrvalexXml");
    EXPECT_THROW(bad.value(), orvalex::error);
    orvalex::result<orvalex::Node> good = orvalex::parse("<a>x</a>", orvalex::nothrow);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value().content(), "x");
    EXPECT_FALSE(orvalex::load(missing, orvalex::nothrow).ok());
    EXPECT_FALSE(good.value().save(unwritable, orvalex::nothrow).ok());
    const auto counted = orvalex::attempt([&] { return good.value().children().size(); });
    EXPECT_EQ(counted.error().hresult, S_OK);
}

TEST(OrvalexHpp, BadInputIsRefusedWithAClearError) {
    RegistryScope registry;
    orvalex::Node n = orvalex::parse("<r><a>x</a></r>");
    // Invalid UTF-8 and NUL characters never reach the component.
    const char* invalid[] = {"\xC3",  "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "a\xFF", "\x80"};
    for (const char* s : invalid) {
        const orvalex::error e = thrown([&] { n.set_content(s); });
        EXPECT_EQ(e.hresult(), E_INVALIDARG) << s;
        EXPECT_STREQ(e.what(), "invalid UTF-8 in a string argument");
    }
    EXPECT_EQ(thrown([&] { n.set_tag(std::string("a\0b", 3)); }).description(),
              "NUL character in a string argument");
    EXPECT_EQ(n.content(), "");
    EXPECT_EQ(n.tag(), "r");
    // Valid UTF-8 of every length round-trips.
    n.set_content("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(n.content(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(orvalex::bstr(std::u16string(u"\xD800x")).str(), "\xEF\xBF\xBDx");

    // Indexes: empty ranges, the end, huge values.
    orvalex::Node leaf = n.children()[0];
    EXPECT_THROW(leaf.children()[0], std::out_of_range);
    EXPECT_THROW(n.children()[1], std::out_of_range);
    EXPECT_THROW(n.children().at(static_cast<size_t>(1) << 40), std::out_of_range);
    EXPECT_THROW(n.children()[static_cast<size_t>(-1)], std::out_of_range);
    EXPECT_THROW(n.attrs()[0], std::out_of_range);
    EXPECT_THROW(n.extract_child(5), std::out_of_range);
    EXPECT_EQ(thrown([&] { n.find_if(std::nullopt, std::nullopt, "k", "*"); }).description(),
              "an attribute search needs a tag");
    EXPECT_EQ(thrown([&] { n.find_if("a", std::nullopt, std::nullopt, "*"); }).hresult(),
              E_INVALIDARG);

    // A moved-from handle, an empty one, a null pointer wrapped by mistake.
    orvalex::Node moved = std::move(leaf);
    EXPECT_EQ(thrown([&] { (void)leaf.tag(); }).hresult(), E_POINTER);
    EXPECT_STREQ(thrown([&] { (void)leaf.children(); }).what(),
                 "empty handle (moved from or never set)");
    orvalex::Node empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(thrown([&] { empty.append("x"); }).hresult(), E_POINTER);
    EXPECT_EQ(thrown([] { orvalex::Node::attach(nullptr); }).hresult(), E_POINTER);
    EXPECT_EQ(thrown([] { orvalex::Node::wrap(nullptr); }).description(), "null interface pointer");
    leaf = moved;  // assigning to a moved-from handle makes it usable again
    EXPECT_EQ(leaf.content(), "x");
}

TEST(OrvalexHpp, HundredThousandCopiesAndMovesLeaveNoObjectAlive) {
    RegistryScope registry;
    {
        orvalex::Node doc = orvalex::parse("<r><a/><b/><c/></r>");
        std::vector<orvalex::Node> kept;
        orvalex::Node carried = doc.children()[1];
        for (int i = 0; i < 100000; ++i) {
            orvalex::Node copy = carried;           // AddRef
            orvalex::Node moved = std::move(copy);  // steal
            copy = moved;                           // assign to moved-from
            carried = std::move(moved);             // move-assign
            if (i % 1000 == 0) kept.push_back(copy);
            if (i % 7 == 0) std::swap(carried, copy);
            orvalex::com_ptr<IOrvalexXml> c = carried.com();
            orvalex::com_ptr<IOrvalexXml> d = std::move(c);
        }
        EXPECT_EQ(kept.size(), 100u);
        EXPECT_EQ(carried.tag(), "b");
        EXPECT_NE(canUnloadNow(), S_OK);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST(OrvalexHpp, AHandleUsedOnAnotherThreadThrows) {
    RegistryScope registry;
    orvalex::Node n = orvalex::parse("<r/>");
    orvalex::error seen(S_OK, "", "");
    std::thread([&] { seen = thrown([&] { (void)n.tag(); }); }).join();
    EXPECT_EQ(seen.hresult(), static_cast<HRESULT>(0x8001010EL));
    EXPECT_STREQ(seen.what(), "object used on a thread other than the one that created it");
    EXPECT_EQ(n.tag(), "r");
    // A node made on a thread of its own works there.
    std::string there;
    std::thread([&] { there = orvalex::parse("<t>x</t>").content(); }).join();
    EXPECT_EQ(there, "x");
}

TEST(OrvalexHpp, ProgressEventsArriveWhileTheHandlerIsConnected) {
    RegistryScope registry;
    std::string big = "<r>";
    for (int i = 0; i < 20000; ++i) big += "<item n='" + std::to_string(i) + "'>text</item>";
    big += "</r>";
    orvalex::Node n = orvalex::Node::create();
    std::vector<int> seen;
    {
        orvalex::connection c = n.on_progress([&](int percent) { seen.push_back(percent); });
        EXPECT_TRUE(c.connected());
        n.load_text(big);
    }
    ASSERT_GT(seen.size(), 10u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    const size_t before = seen.size();
    n.load_text(big);
    EXPECT_EQ(seen.size(), before);
    // A handler that throws does not break the load.
    orvalex::connection c = n.on_progress([](int) { throw std::runtime_error("x"); });
    n.load_text("<r><a/></r>");
    EXPECT_EQ(n.children().size(), 1u);
}

TEST(OrvalexHpp, PostSendsTheDocumentAndParsesTheReply) {
    RegistryScope registry;
    LoopbackHttpServer server({LoopbackHttpServer::Answer::Whole, 200, "<reply>ok</reply>"});
    if (!server.started()) GTEST_SKIP() << server.reason();
    orvalex::Node doc = orvalex::parse("<q>1</q>");
    EXPECT_EQ(doc.http_param_name(), "xml");
    doc.set_http_param_name("doc");
    doc.set_http_param_name("xml");
    orvalex::Node reply = doc.post(server.url("/x"));
    EXPECT_EQ(reply.tag(), "reply");
    EXPECT_EQ(reply.content(), "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    // An answer that is not XML: success without a reply, the reason in the log.
    LoopbackHttpServer text({LoopbackHttpServer::Answer::Whole, 200, "plain words"});
    const orvalex::error e = thrown([&] { doc.post(text.url("/")); });
    EXPECT_EQ(e.hresult(), E_FAIL);
    EXPECT_EQ(e.description(), "response: plain words\r\nFailed to parse response");
    EXPECT_NE(doc.log_text().find("Failed to parse response"), std::string::npos);
    EXPECT_EQ(server.requests()[0].body, "xml=%3Cq%3E1%3C%2Fq%3E%0A");
}

}  // namespace
