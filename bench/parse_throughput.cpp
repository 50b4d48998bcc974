// Parse and write throughput of the component's own parser and writer on a
// generated records document (100 MB by default), and the time to parse
// single text nodes of 50 and 200 MB (plain, with references, CDATA with many
// ']'), which must grow linearly with the size.
//
//   bench_parse [MEGABYTES] [records]   ("records": the records document only)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sys/fire_com_event.h"
#include "sys/progress_monitor.h"
#include "text/string_buffer.h"
#include "xml/parse_engine.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Records as a typical data export has them: attributes, short fields, text
// with a reference, and an empty element.
std::string recordsDocument(size_t bytes) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<records>\n";
    text.reserve(bytes + 512);
    for (unsigned i = 0; text.size() < bytes; ++i) {
        std::string n = std::to_string(i);
        text += "  <record id=\"" + n + "\" kind=\"k" + std::to_string(i % 7) +
                "\">\n    <name>Customer " + n +
                "</name>\n    <city>Springfield</city>\n    <balance currency=\"EUR\">" +
                std::to_string(i % 9973) +
                ".50</balance>\n    <note>Paid &amp; delivered on time</note>\n    <flag/>\n  "
                "</record>\n";
    }
    return text + "</records>\n";
}

size_t countNodes(const TreeNode* root) {
    size_t n = 0;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        ++n;
        for (int32_t i = 0; i < node->NumChildren(); ++i) stack.push_back(node->childAt(i));
    }
    return n;
}

// Counts the percents a load would fire.
struct CountingSink : FireComEvent {
    int fired = 0;
    void progress(int32_t, int32_t, int32_t) override { ++fired; }
};

// Parses text from an engine (no copy of the text in the timing) and returns seconds.
double timeParse(const std::string& text, std::unique_ptr<TreeNode>& root,
                 ProgressMonitor* monitor = nullptr) {
    ParseEngine engine;
    engine.text().appendBytes(text.data(), static_cast<int32_t>(text.size()));
    engine.restart();
    auto start = Clock::now();
    root.reset(parseXml(engine, nullptr, monitor));
    return secondsSince(start);
}

void singleTextNode(const char* label, const std::string& open, const std::string& unit,
                    const std::string& close, size_t megabytes) {
    std::string text = open;
    size_t target = megabytes << 20;
    text.reserve(target + 64);
    while (text.size() < target) text += unit;
    text += close;
    std::unique_ptr<TreeNode> root;
    double s = timeParse(text, root);
    std::printf("  %-22s %4zu MB: %7.3f s  (%6.0f MB/s), content %d bytes\n", label, megabytes, s,
                text.size() / 1048576.0 / s, root ? root->contentLength() : -1);
}
}  // namespace

int main(int argc, char** argv) {
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    std::string text = recordsDocument(megabytes << 20);
    double mb = text.size() / 1048576.0;

    std::unique_ptr<TreeNode> root;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double s = timeParse(text, root);
        if (s < best) best = s;
        if (run < 2) {
            auto start = Clock::now();
            root.reset();
            std::printf("  (delete: %.3f s)\n", secondsSince(start));
        }
    }
    size_t nodes = countNodes(root.get());
    std::printf("parse  %.1f MB records, %zu nodes: best %.3f s = %.0f MB/s\n", mb, nodes, best,
                mb / best);
    root.reset();
    CountingSink sink;
    ProgressMonitor monitor(&sink, 103, 0, 100);
    double withMonitor = timeParse(text, root, &monitor);
    std::printf("parse  with a progress monitor: %.3f s = %.0f MB/s, %d percents fired\n",
                withMonitor, mb / withMonitor, sink.fired);

    StringBuffer out;
    auto start = Clock::now();
    writeXml(root.get(), out);
    double w = secondsSince(start);
    std::printf("write  %.1f MB of XML: %.3f s = %.0f MB/s\n", out.getSize() / 1048576.0, w,
                out.getSize() / 1048576.0 / w);
    root.reset();
    if (argc > 2 && std::string(argv[2]) == "records") return 0;

    std::printf("single text nodes:\n");
    for (size_t size : {50, 200}) {
        singleTextNode("plain", "<a>", "abcdefghijklmnopqrstuvwxyz0123456789 ", "</a>", size);
        singleTextNode("references", "<a>", "&amp;x &lt;y&gt; ", "</a>", size);
        singleTextNode("CDATA with ']'", "<a><![CDATA[", "]]x]", "]]></a>", size);
        singleTextNode("joined runs", "<a>", "x<b/>", "</a>", size / 10);
    }
    return 0;
}
