/*
 * Collects messages, keyword data and context boundaries as a flat, ordered list of entries, and
 * renders that list as templated text or as nested XML. Nesting is not stored: it is recovered by
 * pairing context starts with context ends. A context may also be entered lazily, in which case
 * its start waits in m_later until another entry or a rendering settles it. Leaving a context
 * removes it if it stayed empty; otherwise, once an error has been logged, it may produce an error
 * summary.
 */
#include "log/activity_log.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "sys/os_services.h"

namespace {
constexpr const char* kXmlKeyword = "__xml__";
constexpr const char* kStandardTemplate = "_STANDARD_\r\n";
// What the second and later lines of a message start with.
constexpr const char* kContinuationPrefix = "  ";

// A text is wrapped in CDATA when it holds a line break, TAB or markup byte
// and does not already hold both CDATA markers.
bool needsCdata(const char* text) {
    if (std::strstr(text, "<![CDATA[") && std::strstr(text, "]]>")) return false;
    return std::strpbrk(text, "\n\t&<>") != nullptr;
}

// Formats up to six numbers through a stack buffer; a format that uses fewer ignores the rest. The
// longest format used here, date and time with seconds, gives 19 characters for ordinary values,
// well within the 64 bytes.
void appendFormatted(StringBuffer& out, const char* format, int a, int b, int c, int d = 0,
                     int e = 0, int f = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e, f);
    out.append(buf);
}
}  // namespace

ActivityLog::ActivityLog() : m_maxEntries(kDefaultMaxEntries) {}

ActivityLog::~ActivityLog() {
    m_entries.clearAndDeleteObjects();
}

void ActivityLog::setMessageTemplate(const char* text) {
    if (!m_template) m_template = std::make_unique<StringBuffer>();
    m_template->setString(text);
}

// Turns a context entered with enterContextLater() into a real start entry. Code that appends to
// the list or walks it for output must call this first, or the start would be missing or come
// after its own contents.
void ActivityLog::settleContext() const {
    if (!m_later.name) return;
    OsLocalTime entered;
    // The entry carries the time at which the context was entered, not the time at which it is
    // settled.
    osLocalTimeOf(m_later.entered, entered);
    std::unique_ptr<LogEntry> start(
        new LogEntry(LogEntry::ContextStart, LogEntry::None, m_later.name, nullptr, entered));
    start->summary = m_later.summary;
    m_entries.append(static_cast<OrvalexObject*>(start.get()));
    start.release();  // the log owns it now
    // Cleared last, so that an exception while the entry is being made leaves the context still
    // waiting.
    m_later.name = nullptr;
}

// Takes ownership of the entry at once, so it is freed if settling or appending throws. Settling
// comes first because the waiting context encloses this entry.
void ActivityLog::addEntry(LogEntry* entry) {
    std::unique_ptr<LogEntry> owned(entry);
    settleContext();
    m_entries.append(static_cast<OrvalexObject*>(owned.get()));
    owned.release();  // the log owns it now
}

// Stores one entry per non-empty line. A message of "a", a blank line and "b" becomes the entries
// "a" and "  b", the second marked as a continuation so that renderXml() can join them into one
// element again.
bool ActivityLog::logMessage(LogEntry::Kind kind, const char* text) {
    if (!text || !*text) return false;
    StringBuffer all(text);
    OwnedObjectArray lines;
    all.split(lines, "\r\n", false, false);
    bool first = true;
    for (int32_t i = 0; i < lines.getSize(); ++i) {
        StringBuffer* line = lines.at<StringBuffer>(i);
        if (line->isEmpty()) continue;
        if (!first) line->prepend(kContinuationPrefix);
        LogEntry* entry = new LogEntry(LogEntry::Message, kind, line->getString(), nullptr);
        entry->continuation = !first;
        addEntry(entry);
        first = false;
    }
    // leaveContext() looks for a summary context only while this flag is set.
    if (kind == LogEntry::Error) m_errorFlag = true;
    return true;
}

// The reserved keyword marks the text as ready-made XML: renderXml() copies it without escaping
// and buildSummary() skips it.
bool ActivityLog::logXml(const char* xml) {
    addEntry(new LogEntry(LogEntry::Data, LogEntry::None, xml ? xml : "", kXmlKeyword));
    return true;
}

bool ActivityLog::logData(const char* keyword, const char* value) {
    if (!keyword) return false;
    StringBuffer key(keyword);
    key.trim();
    if (key.isEmpty()) return false;
    // The keyword becomes an element name in renderXml(), where a space would end the name: " file
    // name " is stored as "file_name".
    key.replaceChar(' ', '_');
    addEntry(new LogEntry(LogEntry::Data, LogEntry::None, value ? value : "", key.getString()));
    return true;
}

// The name is later written as an XML element name, without escaping, so it has to be a valid one.
bool ActivityLog::enterContext(const char* name, bool summary) {
    if (!name || !*name) return false;
    LogEntry* entry = new LogEntry(LogEntry::ContextStart, LogEntry::None, name, nullptr);
    entry->summary = summary;
    addEntry(entry);
    return true;
}

bool ActivityLog::enterContextLater(const char* name, bool summary) {
    if (!name || !*name) return false;
    // There is room for only one waiting context. An earlier one encloses this one, so it is put
    // into the log before its place is taken.
    settleContext();
    // Only the pointer is kept, so the caller's string must stay valid until the context is
    // settled or left.
    m_later.name = name;
    m_later.summary = summary;
    osGetTimeStamp(m_later.entered);
    return true;
}

bool ActivityLog::leaveContext() {
    // A summary describes only the context closed last, so the previous one is dropped even if no
    // new one follows.
    if (m_errorSummary) m_errorSummary->clear();
    if (m_later.name) {
        // Nothing was logged inside: no entry was made, and none is needed.
        m_later.name = nullptr;
        return true;
    }
    int32_t count = m_entries.getSize();
    if (count == 0) return true;
    // No context is waiting at this point, so a start entry at the end of the list belongs to the
    // context being left.
    LogEntry* last = m_entries.at<LogEntry>(count - 1);
    if (last->type == LogEntry::ContextStart) {
        // Nothing was logged inside: the context leaves no trace.
        delete static_cast<LogEntry*>(m_entries.pop());
        return true;
    }
    LogEntry* end = new LogEntry(LogEntry::ContextEnd, LogEntry::None, nullptr, nullptr);
    addEntry(end);
    if (!m_errorFlag) return true;
    // Finds the start that matches the end just added, which accounts for the initial depth of 1.
    // For start A, start B, error, end B, end A, the walk begins at end B (depth 2), passes start
    // B (1) and stops at start A (0).
    int32_t depth = 1;
    for (int32_t i = m_entries.getSize() - 2; i >= 0; --i) {
        const LogEntry* e = m_entries.at<LogEntry>(i);
        if (e->type == LogEntry::ContextEnd) {
            ++depth;
        } else if (e->type == LogEntry::ContextStart && --depth == 0) {
            // A context without the summary mark leaves the error flag set, so an enclosing
            // summary context still reports the error when it is left.
            if (e->summary) {
                buildSummary(i);
                m_errorFlag = false;
            }
            break;
        }
    }
    return true;
}

// Builds the summary from the entry at `first` to the end of the log: context names in
// parentheses, data as "keyword: value", and error messages. Informational and debug messages are
// left out.
void ActivityLog::buildSummary(int32_t first) {
    if (!m_errorSummary) m_errorSummary = std::make_unique<StringBuffer>();
    StringBuffer& summary = *m_errorSummary;
    summary.clear();
    bool any = false;
    // Puts a line feed between items but none before the first or after the last.
    auto separate = [&]() {
        if (any) summary.appendChar('\n');
        any = true;
    };
    for (int32_t i = first; i < m_entries.getSize(); ++i) {
        const LogEntry* e = m_entries.at<LogEntry>(i);
        switch (e->type) {
            case LogEntry::ContextStart:
                separate();
                summary.appendChar('(');
                summary.append(e->text());
                summary.appendChar(')');
                break;
            case LogEntry::Data:
                if (std::strcmp(e->keyword(), kXmlKeyword) == 0) break;
                separate();
                summary.append(e->keyword());
                summary.append(": ");
                summary.append(e->text());
                break;
            case LogEntry::Message:
                if (e->kind != LogEntry::Error) break;
                separate();
                // Adds to the two spaces the continuation line already has from logMessage(), so
                // it ends up indented by six.
                if (e->continuation) summary.append("    ");
                summary.append(e->text());
                break;
            default:
                break;
        }
    }
}

bool ActivityLog::clearLog() {
    m_entries.clearAndDeleteObjects();
    // A context still waiting goes as well, or the next entry would bring it back into the emptied
    // log.
    m_later.name = nullptr;
    return true;
}

bool ActivityLog::trimIfFull() {
    // A waiting context counts as the entry it may become. With a maximum of 100, a count of 100
    // is kept and 101 empties the whole log, not just its oldest part.
    const int32_t count = m_entries.getSize() + (m_later.name ? 1 : 0);
    if (count > m_maxEntries) {
        m_entries.clearAndDeleteObjects();
        m_later.name = nullptr;
    }
    return true;
}

// --- Text and HTML ---------------------------------------------------------------

void ActivityLog::formatEntry(StringBuffer& out, const LogEntry& entry, const char* text,
                              bool isError, const char* keyword) {
    // Placeholders are replaced in a working copy, which leaves the template intact for the next
    // entry.
    StringBuffer line;
    if (m_template) {
        line.setBuffer(*m_template);
    } else {
        line.setString(kStandardTemplate);
    }
    StringBuffer message(text);
    // Encoding happens before the message is inserted, so markup belonging to the template itself
    // is not escaped.
    if (m_html) message.entityEncode();
    const OsLocalTime& t = entry.time;
    // Each placeholder is looked for first, so values the template does not use are never
    // formatted.
    if (line.contains("_STANDARD_")) {
        StringBuffer standard;
        appendFormatted(standard, "%02d/%02d/%04d %02d:%02d ", t.month, t.day, t.year, t.hour,
                        t.minute);
        standard.append(isError ? "ERROR: " : "INFO:  ");
        standard.appendBuffer(message);
        line.replaceAll("_STANDARD_", standard.getString());
    }
    if (keyword && line.contains("_KEYWORD_")) line.replaceAll("_KEYWORD_", keyword);
    if (line.contains("_MESSAGE_")) line.replaceAll("_MESSAGE_", message.getString());
    if (line.contains("_DATETIME_")) {
        StringBuffer v;
        appendFormatted(v, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour,
                        t.minute, t.second);
        line.replaceAll("_DATETIME_", v.getString());
    }
    if (line.contains("_STATUS_")) line.replaceAll("_STATUS_", isError ? "ERROR" : "INFO");
    if (line.contains("_MDY_")) {
        StringBuffer v;
        appendFormatted(v, "%02d/%02d/%04d", t.month, t.day, t.year);
        line.replaceAll("_MDY_", v.getString());
    }
    if (line.contains("_DMY_")) {
        StringBuffer v;
        appendFormatted(v, "%02d/%02d/%04d", t.day, t.month, t.year);
        line.replaceAll("_DMY_", v.getString());
    }
    if (line.contains("_HMS_")) {
        StringBuffer v;
        appendFormatted(v, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        line.replaceAll("_HMS_", v.getString());
    }
    out.appendBuffer(line);
}

// Appends to `out` without clearing it. Context boundaries and debug messages do not appear; data
// entries are shown as informational lines reading "keyword: value".
void ActivityLog::renderText(StringBuffer& out) {
    settleContext();
    for (int32_t i = 0; i < m_entries.getSize(); ++i) {
        const LogEntry* e = m_entries.at<LogEntry>(i);
        if (e->type == LogEntry::Message &&
            (e->kind == LogEntry::Error || e->kind == LogEntry::Info)) {
            formatEntry(out, *e, e->text(), e->kind == LogEntry::Error,
                        e->hasKeyword() ? e->keyword() : nullptr);
        } else if (e->type == LogEntry::Data) {
            StringBuffer text(e->keyword());
            text.append(": ");
            text.append(e->text());
            formatEntry(out, *e, text.getString(), false, e->keyword());
        }
    }
}

// --- XML -----------------------------------------------------------------------------

void ActivityLog::renderXml(StringBuffer& out, bool withDates, bool crlf, int32_t first,
                            int32_t last) {
    // Settling can add an entry, so it has to come before the count is taken.
    settleContext();
    int32_t count = m_entries.getSize();
    // An empty log yields no output at all, not even the root element; saveXmlLog() relies on
    // this.
    if (count == 0) return;
    if (first < 0) first = 0;
    if (last >= count) last = count - 1;
    const char* nl = crlf ? "\r\n" : "\n";
    StringBuffer indent;
    // End entries carry no name, so the closing tag takes it from the start on top of this stack.
    // The pointers are borrowed from the log's entries.
    std::vector<const LogEntry*> open;

    out.append("<OrvalexLog>");
    out.append(nl);
    for (int32_t i = first; i <= last; ++i) {
        const LogEntry* e = m_entries.at<LogEntry>(i);
        switch (e->type) {
            case LogEntry::ContextStart:
                open.push_back(e);
                out.appendBuffer(indent);
                out.appendChar('<');
                out.append(e->text());
                out.appendChar('>');
                out.append(nl);
                indent.append("    ");
                break;
            case LogEntry::ContextEnd:
                // The matching start may lie before `first` or have been removed by trimIfFull();
                // such an end has no tag to close.
                if (open.empty()) break;
                // Takes back the four spaces added at the start, before writing, so both tags line
                // up.
                indent.shorten(4);
                out.appendBuffer(indent);
                out.append("</");
                out.append(open.back()->text());
                out.appendChar('>');
                out.append(nl);
                open.pop_back();
                break;
            case LogEntry::Data:
                if (std::strcmp(e->keyword(), kXmlKeyword) == 0) {
                    out.append(e->text());
                    out.append(nl);
                    break;
                }
                out.appendBuffer(indent);
                out.appendChar('<');
                out.append(e->keyword());
                out.appendChar('>');
                if (needsCdata(e->text())) {
                    out.append("<![CDATA[");
                    out.append(e->text());
                    out.append("]]>");
                } else {
                    StringBuffer value(e->text());
                    value.entityEncodeNoQuote();
                    out.appendBuffer(value);
                }
                out.append("</");
                out.append(e->keyword());
                out.appendChar('>');
                out.append(nl);
                break;
            case LogEntry::Message: {
                const char* element = e->kind == LogEntry::Error   ? "error"
                                      : e->kind == LogEntry::Debug ? "debug"
                                                                   : "info";
                // Extends `end` over the continuation lines that follow, but not past `last`, so
                // the whole message becomes one element with the date of its first line.
                int32_t end = i;
                while (end + 1 <= last &&
                       m_entries.at<LogEntry>(end + 1)->type == LogEntry::Message &&
                       m_entries.at<LogEntry>(end + 1)->continuation)
                    ++end;
                out.appendBuffer(indent);
                out.appendChar('<');
                out.append(element);
                if (withDates) {
                    const OsLocalTime& t = e->time;
                    out.append(" date=\"");
                    appendFormatted(out, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year,
                                    t.hour, t.minute, t.second);
                    out.appendChar('"');
                }
                if (e->hasKeyword()) {
                    out.append(" keyword=\"");
                    out.append(e->keyword());
                    out.appendChar('"');
                }
                out.appendChar('>');
                // Joining several lines puts line breaks into the text, so CDATA is used even if
                // the first line alone would not need it.
                bool cdata = end > i || needsCdata(e->text());
                if (cdata) out.append("<![CDATA[");
                for (int32_t k = i; k <= end; ++k) {
                    if (k > i) out.append(nl);
                    out.append(m_entries.at<LogEntry>(k)->text());
                }
                if (cdata) out.append("]]>");
                out.append("</");
                out.append(element);
                out.appendChar('>');
                out.append(nl);
                // Skips the lines already written: for a message at 4 with continuations at 5 and
                // 6, the loop goes on at 7.
                i = end;
                break;
            }
        }
    }
    // Contexts still open at the end of the range are closed innermost first, so every start tag
    // written has its end tag.
    while (!open.empty()) {
        out.append("</");
        out.append(open.back()->text());
        out.appendChar('>');
        out.append(nl);
        open.pop_back();
    }
    out.append("</OrvalexLog>");
    out.append(nl);
}

bool ActivityLog::saveXmlLog(bool withDates, const char* path) {
    static const char kDeclaration[] =
        "<?xml version=\"1.0\"  encoding=\"utf-8\" standalone=\"yes\" ?>\n";
    OsFile file;
    if (!file.createForWrite(path)) return false;
    try {
        // The last index below is computed before renderXml() settles anything itself; without
        // this call a context still waiting would fall outside the range.
        settleContext();
        StringBuffer rendered;
        // Rendered with bare line feeds, because the loop below adds the carriage returns; asking
        // for CR LF here would double them.
        renderXml(rendered, withDates, false, 0, m_entries.getSize() - 1);
        StringBuffer text(kDeclaration);
        if (rendered.isEmpty()) {
            text.append("<OrvalexLog>The log is empty</OrvalexLog>");
        } else {
            text.appendBuffer(rendered);
        }
        // Written as a text file: every LF becomes CR LF.
        StringBuffer crlf(text.getSize() + 1024);
        for (int32_t i = 0; i < text.getSize(); ++i) {
            char c = text.getString()[i];
            if (c == '\n') crlf.appendChar('\r');
            crlf.appendChar(c);
        }
        // A short write counts as failure.
        return file.writeAll(crlf.getString(), crlf.getSize()) == crlf.getSize();
    } catch (...) {
        // The file is closed before the same path is opened again to hold a plain notice; the save
        // still reports failure.
        file.close();
        OsFile again;
        if (again.createForWrite(path)) {
            static const char kMessage[] = "Unexpected exception while saving XML log";
            // The terminating zero is not written.
            again.writeAll(kMessage, sizeof kMessage - 1);
        }
        return false;
    }
}
