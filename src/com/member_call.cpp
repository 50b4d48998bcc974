/*
 * Carries a member call from opening its log context to the HRESULT it returns. open enters the
 * context, and finish or leave closes it; fail and failQuietly log first and then go through
 * finish. m_open records that a context is still to be left, which the destructor does if the body
 * never ended the call.
 */
#include "com/member_call.h"

void logQuietly(LogBase& log, const char* message, const char* keyword, const char* value) {
    try {
        log.logError(message);
        if (keyword) log.logData(keyword, value);
    } catch (...) {
    }
}

HRESULT unexpectedError(MemberCall& call) {
    return call.failQuietly(member_text::kUnexpected);
}

MemberCall::~MemberCall() {
    if (m_open) leave(S_OK);
}

void MemberCall::open(bool trim) {
    if (trim) m_log.trimIfFull();
    // Most calls log nothing: the context's entry is made once something is.
    m_log.enterContextLater(m_context, true);
    m_open = true;
}

HRESULT MemberCall::finish(bool ok) {
    // Cleared before leaveContext, so that a throw there does not make the destructor leave the
    // context again.
    m_open = false;
    try {
        m_log.leaveContext();
    } catch (...) {
        ok = false;
    }
    if (ok) return S_OK;
    publishError();
    return E_FAIL;
}

HRESULT MemberCall::fail(const char* message) {
    // If this throws, the context is still open and run's handler ends the call.
    m_log.logError(message);
    return finish(false);
}

HRESULT MemberCall::failQuietly(const char* message) {
    logQuietly(m_log, message);
    return finish(false);
}

HRESULT MemberCall::leave(HRESULT result) {
    m_open = false;
    try {
        m_log.leaveContext();
    } catch (...) {
    }
    return result;
}

HRESULT MemberCall::failAlone(const char* message) {
    try {
        m_log.trimIfFull();
        m_log.enterContext(m_context, true);
        m_log.logError(message);
        m_log.leaveContext();
    } catch (...) {
    }
    m_open = false;
    publishError();
    return E_FAIL;
}

void MemberCall::publishError() {
    try {
        StringBuffer summary;
        m_log.getErrorSummary(summary);
        m_errorInfo.publish(summary);
    } catch (...) {
        // Out of memory while publishing: the caller still gets E_FAIL.
    }
}

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

ArgumentText::ArgumentText(BSTR text, bool trimmed) : m_text(m_inline) {
    int n = 0;
    if (text) {
        for (; text[n] != 0; ++n) {
            // The last byte is kept for the terminator: 63 ASCII characters fit inline, while a
            // 64th, or a code from 0x80 up, sends the whole text to the conversion.
            if (text[n] >= 0x80 || n == kInlineBytes - 1) {
                n = -1;
                break;
            }
            m_inline[n] = static_cast<char>(text[n]);
        }
    }
    if (n < 0) {
        m_converted = std::make_unique<StringBuffer>(text);
        if (trimmed) m_converted->trim();
        m_text = m_converted->getString();
        return;
    }
    // Trimming moves the ends, not the bytes: two blanks, "ab" and one blank give n = 4 and start
    // = 2.
    int start = 0;
    if (trimmed) {
        while (n > 0 && isBlank(m_inline[n - 1])) --n;
        while (start < n && isBlank(m_inline[start])) ++start;
    }
    m_inline[n] = 0;
    m_text = m_inline + start;
}
