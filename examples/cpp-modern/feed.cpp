// The feed example with the C++ header orvalex.hpp: RAII handles, UTF-8
// strings, ranges and exceptions over the same interface. Loads the feed,
// lists the "howto" items, stores the feed file deflated in a new document
// and restores it.
//
//   example_modern_feed DATA_DIR     (DATA_DIR holds feed.xml)
#include <fstream>
#include <iostream>
#include <iterator>
#include <orvalex.hpp>
#include <vector>

int main(int argc, char** argv) {
    // COM for this thread, for the life of the program: the component then stays loaded until
    // the process ends, rather than being unloaded while the thread's storage is torn down.
    CoInitialize(nullptr);
    const std::string dir = argc > 1 ? argv[1] : "examples/data";
    try {
        orvalex::Node feed = orvalex::load(dir + "/feed.xml");
        orvalex::Node channel = feed.children()[0];
        std::cout << channel.child("title")->content() << "\n";
        int items = 0;
        for (orvalex::Node child : channel.children()) items += child.tag() == "item";
        std::cout << items << " items\n";
        for (orvalex::Node category : feed.find_if("category", "how*"))
            std::cout << "howto: " << category.parent()->child("title")->content() << "\n";

        std::ifstream in(dir + "/feed.xml", std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        orvalex::Node archive = orvalex::parse("<archive/>");
        orvalex::Node file = archive.append("file");
        file.set_attr("name", "feed.xml");
        file.set_bytes(bytes, {true, std::nullopt});  // deflated, not encrypted
        std::cout << "read back: "
                  << (file.get_bytes({true, std::nullopt}) == bytes ? "identical" : "DIFFERENT")
                  << "\n";

        archive.child(5);  // there is no sixth child: throws std::out_of_range
    } catch (const orvalex::error& e) {
        std::cerr << "error " << std::hex << e.hresult() << ": " << e.what() << "\n";
        return 1;
    } catch (const std::out_of_range& e) {
        std::cout << "out of range: " << e.what() << "\n";
    }
    return 0;
}
