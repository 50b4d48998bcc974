// MemberCall: the call protocol of the node object's members, held by one
// object per call. A member that logs opens a context named after itself in
// the object's log (trimming the log first when it is full), checks its
// arguments, works, and leaves the context; a failed call publishes the
// context's error summary as the caller's error information and returns
// E_FAIL. Anything thrown (running out of memory) ends the call through the
// member's catch-all, never out of it.
//
// Two shapes of member use it:
//   - run(): the context opens when the call starts, and the body ends the
//     call with finish(), fail() or leave();
//   - runOpeningOnFailure(): the call works without a context and opens one
//     only to report a failure (fail() or open() ... finish(false)).
// A context the body left open is left when the MemberCall goes.
#pragma once

#include <windows.h>

#include <memory>

#include "crypt/secure_wipe.h"
#include "log/logger.h"
#include "log/rich_error_info.h"
#include "text/string_buffer.h"

// The messages the members share.
namespace member_text {
inline constexpr const char* kNullParameter = "Parameter is NULL";
inline constexpr const char* kUnexpected = "Unexpected error.";
inline constexpr const char* kCannotCreate = "Failed to create OrvalexXml COM object";
}  // namespace member_text

// Logs an error (and a data entry when keyword is given) where running out
// of memory again must not escape the member.
void logQuietly(LogBase& log, const char* message, const char* keyword = nullptr,
                const char* value = nullptr);

// A member that does not log: body() gives the result, and anything thrown
// (running out of memory) gives E_OUTOFMEMORY.
template <class Body>
HRESULT runWithoutLog(Body&& body) {
    try {
        return body();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

class MemberCall;
// The usual catch-all: "Unexpected error." logged, then finish(false).
HRESULT unexpectedError(MemberCall& call);

class MemberCall {
  public:
    // context: the member's name, a literal (the log keeps it, not a copy,
    // until something is logged in the context).
    MemberCall(Logger& log, RichErrorInfo& errorInfo, const char* context)
        : m_log(log), m_errorInfo(errorInfo), m_context(context) {}
    MemberCall(const MemberCall&) = delete;
    MemberCall& operator=(const MemberCall&) = delete;
    ~MemberCall();

    // Opens the context at the start, runs body(*this) and returns what it
    // returns; anything thrown ends the call with unexpected(*this) (by
    // default: "Unexpected error." logged, then finish(false)). Members that
    // keep their log as it is until the context opens pass trim = false.
    template <class Body, class Unexpected>
    HRESULT run(Body&& body, Unexpected&& unexpected, bool trim = true) {
        try {
            open(trim);
            return body(*this);
        } catch (...) {
            return unexpected(*this);
        }
    }
    template <class Body>
    HRESULT run(Body&& body) {
        return run(body, unexpectedError);
    }

    // Runs body(*this) with no context open and returns what it returns;
    // anything thrown ends the call with failAlone(unexpected).
    template <class Body>
    HRESULT runOpeningOnFailure(Body&& body, const char* unexpected = member_text::kUnexpected) {
        try {
            return body(*this);
        } catch (...) {
            return failAlone(unexpected);
        }
    }

    // Trims the log when it is full (unless trim is false) and enters the
    // context.
    void open(bool trim = true);
    // Leaves the context; a failed call, or one whose context cannot be left,
    // publishes the error summary and gives E_FAIL, else S_OK.
    HRESULT finish(bool ok);
    // Logs message as an error in the open context, then finish(false).
    HRESULT fail(const char* message);
    // The same where logging may run out of memory again.
    HRESULT failQuietly(const char* message);
    // Leaves the context (quietly) and returns result without publishing.
    HRESULT leave(HRESULT result);
    // For a call without an open context: opens one, logs message, leaves it
    // (all quietly), publishes and gives E_FAIL.
    HRESULT failAlone(const char* message);

    Logger& log() { return m_log; }

  private:
    void publishError();

    Logger& m_log;
    RichErrorInfo& m_errorInfo;
    const char* m_context;
    bool m_open = false;
};

// A string argument in the ANSI code page, as StringBuffer(BSTR) converts it
// (a null string reads as empty, the text ends at the first NUL), trimmed of
// blanks at both ends like StringBuffer::trim when asked. A short ASCII text,
// the usual tag or pattern, reads the same in every ANSI code page and is
// copied into the object itself; anything else takes the conversion into a
// buffer.
class ArgumentText {
  public:
    ArgumentText(BSTR text, bool trimmed);
    ArgumentText(const ArgumentText&) = delete;
    ArgumentText& operator=(const ArgumentText&) = delete;
    const char* text() const { return m_text; }

  private:
    static constexpr int kInlineBytes = 64;
    char m_inline[kInlineBytes];
    std::unique_ptr<StringBuffer> m_converted;
    const char* m_text;
};

// A password argument in the ANSI code page, its bytes wiped when the call
// ends.
class PasswordText {
  public:
    explicit PasswordText(BSTR password) : m_text(password) {}
    PasswordText(const PasswordText&) = delete;
    PasswordText& operator=(const PasswordText&) = delete;
    ~PasswordText() { secureWipe(m_text.data(), static_cast<size_t>(m_text.capacity())); }
    const char* bytes() const { return m_text.getString(); }

  private:
    StringBuffer m_text;
};
