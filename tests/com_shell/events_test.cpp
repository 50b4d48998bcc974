// Events through the connection points: ParsePercentDone reaches every
// connected sink in connection order while a document loads, and the
// container, points and enumerators follow the COM rules.
#include <gtest/gtest.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "com_shell/com_shell_support.h"

using namespace com_shell;

namespace {

// A sink of _IOrvalexXmlEvents that records what it receives into a shared
// journal (its name and the percent), so the order across sinks shows.
class PercentSink final : public IDispatch {
  public:
    // The journal is held by reference, so it has to outlive the sink. Passing false for
    // answersEventIid gives a sink that knows only IUnknown and IDispatch, which the event point
    // must still accept.
    PercentSink(std::vector<std::pair<int, LONG>>& journal, int name, bool answersEventIid = true)
        : m_journal(journal), m_name(name), m_answersEventIid(answersEventIid) {}
    // Starts at 1 for the test's own hold on a local object. Release only counts and never
    // deletes, so a count back at 1 shows that each reference taken was returned.
    ULONG refs = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            (m_answersEventIid && IsEqualIID(riid, DIID__IOrvalexXmlEvents))) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
        // The flags are compared for equality, so a call that combines DISPATCH_METHOD with
        // another flag is journalled as -999, as is one with a different argument type.
        if (id == 1 && flags == DISPATCH_METHOD && params && params->cArgs == 1 &&
            params->rgvarg[0].vt == VT_I4) {
            m_journal.emplace_back(m_name, params->rgvarg[0].lVal);
        } else {
            m_journal.emplace_back(m_name, -999);  // anything else is a fault of the caller
        }
        // Failing on purpose shows that one sink's error does not stop delivery: the test expects
        // complete groups of three entries although sink 1 has already failed.
        return E_FAIL;  // results are ignored
    }

  private:
    std::vector<std::pair<int, LONG>>& m_journal;
    int m_name;
    bool m_answersEventIid;
};

// Answers neither IDispatch nor the event interface, so it fits only the property notification
// point. Its callbacks do nothing because the test looks at connecting and reference counts alone.
class NotifySink final : public IPropertyNotifySink {
  public:
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IPropertyNotifySink))
            return E_NOINTERFACE;
        *ppv = static_cast<IPropertyNotifySink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
};

// Builds 828,909 characters: 37 fixed ones per record, 88,890 digits for the ids 0 to 19999, and
// 19 for the outer tags. The size is there to make one load raise several progress events.
std::string largeDocument() {
    std::string xml = "<records>";
    for (int i = 0; i < 20000; ++i)
        xml += "<record id=\"" + std::to_string(i) + "\"><name>n</name></record>";
    return xml + "</records>";
}

// The reference from FindConnectionPoint passes to the caller, which keeps it in a Ref. EXPECT is
// used because the ASSERT macros need a function that returns void.
IConnectionPoint* eventPoint(IOrvalexXml* node) {
    Ref<IConnectionPointContainer> container;
    EXPECT_EQ(node->QueryInterface(IID_IConnectionPointContainer, container.outVoid()), S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(DIID__IOrvalexXmlEvents, &point), S_OK);
    return point;
}

}  // namespace

TEST_F(RegisteredServer, ConnectedSinksReceiveRisingPercentagesInConnectionOrder) {
    Ref<IOrvalexXml> node(newNode());
    Ref<IConnectionPoint> point(eventPoint(node.get()));
    std::vector<std::pair<int, LONG>> journal;
    // Locals are destroyed in reverse order, so these sinks go before the point and the node. They
    // must therefore be unadvised by the end of the test, or the point would keep pointers to dead
    // objects.
    PercentSink first(journal, 1), second(journal, 2), viaDispatch(journal, 3, false);
    DWORD c1 = 0, c2 = 0, c3 = 0;
    ASSERT_EQ(point->Advise(&first, &c1), S_OK);
    ASSERT_EQ(point->Advise(&second, &c2), S_OK);
    ASSERT_EQ(point->Advise(&viaDispatch, &c3), S_OK);  // a sink answering IDispatch only
    // A cookie must be non-zero, since zero is what a refused Advise leaves behind.
    EXPECT_TRUE(c1 && c2 && c3 && c1 != c2 && c2 != c3);

    LONG loaded = 0;
    ASSERT_EQ(node->LoadXml(Text(largeDocument()), &loaded), S_OK);
    ASSERT_EQ(loaded, 1);
    // Six entries are two events for three sinks. The multiple of three checked next keeps the i +
    // 1 and i + 2 indexes in the loop within bounds.
    ASSERT_GE(journal.size(), 6u);
    ASSERT_EQ(journal.size() % 3, 0u);
    // Starting at -1 lets a first event of 0 percent pass the strict comparison, while a
    // journalled -999 fails it.
    LONG previous = -1;
    for (size_t i = 0; i < journal.size(); i += 3) {
        // Each event goes to the three sinks in the order they connected.
        EXPECT_EQ(journal[i].first, 1);
        EXPECT_EQ(journal[i + 1].first, 2);
        EXPECT_EQ(journal[i + 2].first, 3);
        EXPECT_EQ(journal[i + 1].second, journal[i].second);
        EXPECT_EQ(journal[i + 2].second, journal[i].second);
        EXPECT_GT(journal[i].second, previous);
        previous = journal[i].second;
    }
    EXPECT_EQ(previous, 100);

    // An unadvised sink hears nothing more.
    EXPECT_EQ(point->Unadvise(c2), S_OK);
    // A cookie works once: using it again finds no connection.
    EXPECT_EQ(point->Unadvise(c2), CONNECT_E_NOCONNECTION);
    journal.clear();
    ASSERT_EQ(node->LoadXml(Text(largeDocument()), &loaded), S_OK);
    // An empty journal would let the loop below pass without checking anything.
    ASSERT_FALSE(journal.empty());
    for (const auto& entry : journal) EXPECT_NE(entry.first, 2);
    EXPECT_EQ(point->Unadvise(c1), S_OK);
    EXPECT_EQ(point->Unadvise(c3), S_OK);
    EXPECT_EQ(first.refs, 1u);  // every reference the point took is given back
    EXPECT_EQ(viaDispatch.refs, 1u);
}

TEST_F(RegisteredServer, ConnectionPointsAndTheirEnumerators) {
    Ref<IOrvalexXml> node(newNode());
    Ref<IConnectionPointContainer> container;
    ASSERT_EQ(node->QueryInterface(IID_IConnectionPointContainer, container.outVoid()), S_OK);

    Ref<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.out()), S_OK);
    // Three slots are asked for where two points exist, so Next fills two and returns S_FALSE.
    IConnectionPoint* both[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(3, both, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID iids[2];
    for (int i = 0; i < 2; ++i) {
        both[i]->GetConnectionInterface(&iids[i]);
        Ref<IConnectionPointContainer> back;
        ASSERT_EQ(both[i]->GetConnectionPointContainer(back.out()), S_OK);
        EXPECT_EQ(back.get(), container.get());
        // Next hands out owned references in a raw array, so each has to be released by hand.
        both[i]->Release();
    }
    EXPECT_TRUE(IsEqualIID(iids[0], DIID__IOrvalexXmlEvents));
    EXPECT_TRUE(IsEqualIID(iids[1], IID_IPropertyNotifySink));
    EXPECT_EQ(points->Reset(), S_OK);
    // After the reset two points lie ahead, so skipping three runs past the end.
    EXPECT_EQ(points->Skip(3), S_FALSE);
    Ref<IConnectionPoint> none;
    EXPECT_EQ(container->FindConnectionPoint(IID_IOrvalexXml, none.out()), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none.get(), nullptr);

    // The property notification point takes IPropertyNotifySink sinks only.
    Ref<IConnectionPoint> notify;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, notify.out()), S_OK);
    NotifySink sink;
    std::vector<std::pair<int, LONG>> journal;
    PercentSink wrong(journal, 1);
    // The non-zero start shows that a refused Advise really writes 0 to the cookie.
    DWORD cookie = 77;
    EXPECT_EQ(notify->Advise(&wrong, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(notify->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(notify->Advise(&sink, nullptr), E_POINTER);
    ASSERT_EQ(notify->Advise(&sink, &cookie), S_OK);

    Ref<IEnumConnections> connections;
    ASSERT_EQ(notify->EnumConnections(connections.out()), S_OK);
    CONNECTDATA data[2];
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(&sink));
    // Next added a reference for the caller. Without this release the sink's count would not
    // return to 1.
    data[0].pUnk->Release();
    Ref<IEnumConnections> copy;
    ASSERT_EQ(connections->Clone(copy.out()), S_OK);
    EXPECT_EQ(copy->Next(1, data, nullptr), S_FALSE);  // the clone starts where the original was
    EXPECT_EQ(copy->Reset(), S_OK);
    EXPECT_EQ(copy->Next(1, data, nullptr), S_OK);
    data[0].pUnk->Release();
    // Both enumerators go before the count is checked, so that no reference they may hold on the
    // sink is included in it.
    copy.reset();
    connections.reset();
    EXPECT_EQ(notify->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.refs, 1u);

    // Sinks still connected when the object goes are released with it.
    Ref<IConnectionPoint> events(eventPoint(node.get()));
    // This sink is never unadvised, so only the end of the object can return its reference. Every
    // pointer into the object has to be dropped first: one left over would keep the count above 1
    // and outlive the sink, which is destroyed before the node's Ref.
    PercentSink left(journal, 9);
    ASSERT_EQ(events->Advise(&left, &cookie), S_OK);
    events.reset();
    points.reset();  // an enumerator holds the points, and so the object
    notify.reset();
    container.reset();
    node.reset();
    EXPECT_EQ(left.refs, 1u);
}
