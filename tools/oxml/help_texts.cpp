/*
 * Builds one flat table from help_texts.inc, then looks up commands and prints help by walking it.
 * The order of the entries carries meaning: what stands before the first command belongs to the
 * tool as a whole, and what follows a command belongs to it until the next command or section. The
 * lookups return the table's own strings, and longer texts are printed through one line filler.
 */
#include "help_texts.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// The kind decides what the strings hold: a is the name, title or text, b a command's synopsis or
// an option's argument, c a command's summary or an option's text. Strings that a kind does not
// use are empty, not null, so they can be tested or printed unguarded.
struct HelpEntry {
    char kind;  // T tool, C command, O option, P paragraph, S section
    const char* a;
    const char* b;
    const char* c;
};

const HelpEntry kEntries[] = {
#define OXML_TOOL(summary) {'T', summary, "", ""},
#define OXML_COMMAND(name, synopsis, summary) {'C', name, synopsis, summary},
#define OXML_OPTION(names, argument, text) {'O', names, argument, text},
#define OXML_PARAGRAPH(text) {'P', text, "", ""},
#define OXML_SECTION(title) {'S', title, "", ""},
#include "help_texts.inc"
#undef OXML_TOOL
#undef OXML_COMMAND
#undef OXML_OPTION
#undef OXML_PARAGRAPH
#undef OXML_SECTION
};
constexpr size_t kCount = sizeof kEntries / sizeof kEntries[0];

// The first entry of that name wins. index, when given, receives its place so that
// printCommandHelp can go on from the entry after it; it is left alone when nothing matches.
const HelpEntry* commandEntry(const std::string& name, size_t* index = nullptr) {
    for (size_t i = 0; i < kCount; ++i) {
        if (kEntries[i].kind == 'C' && name == kEntries[i].a) {
            if (index) *index = i;
            return &kEntries[i];
        }
    }
    return nullptr;
}

// Text filled into lines of at most width columns after indent spaces.
void printFilled(FILE* out, const char* text, size_t indent, size_t width = 78) {
    std::string line;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        const char* end = p;
        while (*end && *end != ' ') ++end;
        // Only trailing spaces were left, so there is no further word.
        if (end == p) break;
        std::string word(p, end);
        // The 1 is the space before the word. With indent 6 and 66 columns filled, a word of 5
        // gives 78 and still fits, while one of 6 gives 79 and starts a new line. A word too long
        // for any line stands alone, unbroken.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            std::fprintf(out, "%*s%s\n", static_cast<int>(indent), "", line.c_str());
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        p = end;
    }
    if (!line.empty()) std::fprintf(out, "%*s%s\n", static_cast<int>(indent), "", line.c_str());
}

void printOption(FILE* out, const HelpEntry& option) {
    std::string head = option.a;
    if (*option.b) head += std::string(" ") + option.b;
    std::fprintf(out, "  %s\n", head.c_str());
    printFilled(out, option.c, 6);
}

// The options every command takes (listed before the first command).
void printCommonOptions(FILE* out) {
    for (size_t i = 0; i < kCount && kEntries[i].kind != 'C'; ++i)
        if (kEntries[i].kind == 'O') printOption(out, kEntries[i]);
}

const char* sectionParagraph(const char* title) {
    // Stops one short of the end because the entry after the title is read too. A title without a
    // paragraph right behind it yields "", for which printFilled prints nothing.
    for (size_t i = 0; i + 1 < kCount; ++i)
        if (kEntries[i].kind == 'S' && std::strcmp(kEntries[i].a, title) == 0 &&
            kEntries[i + 1].kind == 'P')
            return kEntries[i + 1].a;
    return "";
}
}  // namespace

const char* commandSynopsis(const std::string& name) {
    const HelpEntry* entry = commandEntry(name);
    return entry ? entry->b : "";
}

const char* commandSummary(const std::string& name) {
    const HelpEntry* entry = commandEntry(name);
    return entry ? entry->c : "";
}

void printToolHelp(FILE* out) {
    std::fprintf(out,
                 "usage: oxml COMMAND [OPTIONS] FILE\n       oxml help COMMAND\n"
                 "       oxml --version\n\n");
    for (size_t i = 0; i < kCount && kEntries[i].kind != 'C'; ++i) {
        if (kEntries[i].kind == 'T') std::fprintf(out, "oxml: %s.\n\n", kEntries[i].a);
        if (kEntries[i].kind == 'P') {
            printFilled(out, kEntries[i].a, 0);
            std::fputc('\n', out);
        }
    }
    std::fprintf(out, "commands:\n");
    for (size_t i = 0; i < kCount; ++i) {
        if (kEntries[i].kind != 'C') continue;
        std::fprintf(out, "  oxml %s\n", kEntries[i].b);
        printFilled(out, kEntries[i].c, 6);
    }
    std::fprintf(out, "\noptions of every command:\n");
    printCommonOptions(out);
    std::fprintf(out, "\nexit status:\n");
    printFilled(out, sectionParagraph("EXIT STATUS"), 2);
    std::fprintf(out, "\n\"oxml help COMMAND\" describes a command; \"man oxml\" has it all.\n");
}

bool printCommandHelp(const std::string& name, FILE* out) {
    size_t index = 0;
    const HelpEntry* entry = commandEntry(name, &index);
    if (!entry) return false;
    std::fprintf(out, "usage: oxml %s [-o FILE] [-v]\n\n", entry->b);
    // Held back so that the command's paragraphs come out before its options, however the two are
    // mixed in the table.
    std::vector<const HelpEntry*> options;
    for (size_t i = index + 1; i < kCount && kEntries[i].kind != 'C' && kEntries[i].kind != 'S';
         ++i) {
        if (kEntries[i].kind == 'P') {
            printFilled(out, kEntries[i].a, 0);
            std::fputc('\n', out);
        } else if (kEntries[i].kind == 'O') {
            options.push_back(&kEntries[i]);
        }
    }
    std::fprintf(out, "options:\n");
    for (const HelpEntry* option : options) printOption(out, *option);
    printCommonOptions(out);
    std::fprintf(out, "\nexit status:\n");
    printFilled(out, sectionParagraph("EXIT STATUS"), 2);
    return true;
}
