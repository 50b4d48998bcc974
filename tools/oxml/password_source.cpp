/*
 * Takes one line of input as a password and turns it into a COM string. readPasswordText drives
 * the whole path: readPassword picks the file or descriptor 0, readLine collects the bytes, and
 * PasswordBstr::make converts them. On a terminal an EchoOff object lives just as long as the
 * read. Failures travel up as text in the error string, which readPasswordText alone prints.
 * passwordSourceProblem stands apart: it judges a combination of arguments and reads nothing.
 */
#include "password_source.h"

#include <fcntl.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#ifdef _WIN32
#include <io.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "memory_wipe.h"

Password::~Password() {
    if (!m_data) return;
    wipeMemory(m_data, m_capacity);
    delete[] m_data;
}

// Capacity starts at 64 and doubles, so the 65th byte of a line moves the buffer to 128. The old
// block is wiped over its full capacity before it is freed; a realloc could leave a copy of the
// password in freed memory.
void Password::append(const char* bytes, size_t n) {
    if (n == 0) return;
    if (m_size + n > m_capacity) {
        size_t capacity = m_capacity ? m_capacity : 64;
        while (capacity < m_size + n) capacity *= 2;
        char* grown = new char[capacity];
        if (m_data) {
            std::memcpy(grown, m_data, m_size);
            wipeMemory(m_data, m_capacity);
            delete[] m_data;
        }
        m_data = grown;
        m_capacity = capacity;
    }
    std::memcpy(m_data + m_size, bytes, n);
    m_size += n;
}

namespace {
#ifdef _WIN32
int openForReading(const char* path) {
    return _open(path, _O_RDONLY | _O_BINARY);
}
int readSome(int fd, char* buffer, size_t n) {
    return _read(fd, buffer, static_cast<unsigned>(n));
}
void closeFile(int fd) {
    _close(fd);
}
bool isTerminal(int fd) {
    return _isatty(fd) != 0;
}
#else
int openForReading(const char* path) {
    return open(path, O_RDONLY | O_CLOEXEC);
}
int readSome(int fd, char* buffer, size_t n) {
    ssize_t got;
    // A read interrupted by a signal whose handler returns is tried again, so it does not count as
    // a failed read.
    do {
        got = read(fd, buffer, n);
    } while (got < 0 && errno == EINTR);
    return static_cast<int>(got);
}
void closeFile(int fd) {
    close(fd);
}
bool isTerminal(int fd) {
    return isatty(fd) != 0;
}
#endif

// Terminal echo is off while a typed password is read, and comes back even
// when a signal ends the process meanwhile.
class EchoOff {
  public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
#ifdef _WIN32
    HANDLE m_console = nullptr;
    DWORD m_mode = 0;
    bool m_changed = false;
#else
    static void restoreAndRaise(int signal);
    static const int kSignals[4];
    struct sigaction m_previous[4];
    bool m_changed = false;
#endif
};

#ifdef _WIN32
EchoOff::EchoOff() {
    m_console = GetStdHandle(STD_INPUT_HANDLE);
    if (GetConsoleMode(m_console, &m_mode))
        m_changed = SetConsoleMode(m_console, m_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
}
EchoOff::~EchoOff() {
    if (m_changed) SetConsoleMode(m_console, m_mode);
}
#else
// Written once before the handlers go in, read by them.
struct termios g_savedTerminal;

// Index i here pairs with m_previous[i], which is how each signal gets its former action back.
const int EchoOff::kSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal is restored first, because the process may not survive the raise. The signal is
// blocked while its handler runs, so the raised one takes effect, with the default action, once
// this returns.
void EchoOff::restoreAndRaise(int signal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

EchoOff::EchoOff() {
    // Without terminal settings to save, nothing is installed and m_changed stays false, so the
    // destructor does nothing either.
    if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0) return;
    struct sigaction action = {};
    action.sa_handler = restoreAndRaise;
    sigemptyset(&action.sa_mask);
    // The handlers go in before echo goes off: a signal between the two steps then finds
    // g_savedTerminal filled and no moment exists when echo is off without them.
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &m_previous[i]);
    struct termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;  // the Enter key still ends the line visibly
    m_changed = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    if (!m_changed) {
        for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &m_previous[i], nullptr);
    }
}

EchoOff::~EchoOff() {
    if (!m_changed) return;
    // The reverse of the constructor's order: echo is back before the handlers that would restore
    // it are taken out.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &m_previous[i], nullptr);
}
#endif

// Appends bytes up to the first LF (or the end) to password, one byte at a
// time so that nothing past the line is taken from a shared input; the
// byte read last is wiped on every way out.
bool readLine(int fd, const std::string& where, Password& password, std::string& error) {
    char byte = 0;
    bool any = false;
    int got;
    while ((got = readSome(fd, &byte, 1)) == 1) {
        any = true;
        // The size is tested before the append, so exactly 65536 bytes followed by LF are
        // accepted, while a 65537th byte that is not LF leaves the loop with byte still holding
        // it.
        if (byte == '\n' || byte == '\0' || password.size() == kMaxPasswordBytes) break;
        password.append(&byte, 1);
    }
    // got is still 1 only when the loop was left by break; at the end of the input it is 0, and a
    // last line without LF counts as long as one byte came. Both flags are taken before byte is
    // wiped.
    bool stoppedAtNul = got == 1 && byte == '\0';
    bool tooLong = got == 1 && byte != '\n' && !stoppedAtNul;
    wipeMemory(&byte, 1);
    if (stoppedAtNul) {
        error = "the password in " + where + " holds a NUL byte";
    } else if (tooLong) {
        error = "the password in " + where + " is longer than " +
                std::to_string(kMaxPasswordBytes) + " bytes";
    } else if (got < 0) {
        error = std::string("cannot read ") + where + ": " + std::strerror(errno);
    } else if (!any) {
        error = "no password in " + where + " (an empty line gives the empty password)";
    } else {
        return true;
    }
    return false;
}

}  // namespace

// Reads into a local Password first, so on failure the caller's object is unchanged, and the local
// copy is wiped on every return. On success the line is appended to whatever password already
// holds.
bool readPassword(const std::string* passwordFile, Password& password, std::string& error) {
    Password line;
    bool read;
    if (passwordFile) {
        int fd = openForReading(passwordFile->c_str());
        if (fd < 0) {
            error = "cannot open the password file " + *passwordFile + ": " + std::strerror(errno);
            return false;
        }
        read = readLine(fd, *passwordFile, line, error);
        closeFile(fd);
    } else {
#ifdef _WIN32
        // Binary mode keeps the C runtime from translating line ends, so a CR arrives here as it
        // does from a file and is dropped below.
        _setmode(0, _O_BINARY);
#endif
        if (isTerminal(0)) {
            std::fputs("Password: ", stderr);
            std::fflush(stderr);
            {
                // The inner block ends the object's life right after the read, so echo is back
                // before any error is reported.
                EchoOff quiet;
                read = readLine(0, "standard input", line, error);
            }
#ifdef _WIN32
            std::fputc('\n', stderr);  // the console does not echo the line end
#endif
        } else {
            read = readLine(0, "standard input", line, error);
        }
    }
    if (!read) return false;
    size_t length = line.size();
    // Only one CR goes: "abc" CR LF reaches this line as 4 bytes and leaves 3.
    if (length > 0 && line.bytes()[length - 1] == '\r') --length;  // a CR LF line end
    password.append(line.bytes(), length);
    return true;
}

PasswordBstr::~PasswordBstr() {
    if (!m_text) return;
    // SysStringLen counts UTF-16 units, not bytes, hence the factor.
    wipeMemory(m_text, SysStringLen(m_text) * sizeof(OLECHAR));
    SysFreeString(m_text);
}

// Converts in two passes, the first only counting units. With UTF-8 as the code page, the 3 bytes
// of "é1" give 2 units. An allocation failure throws instead of returning false.
bool PasswordBstr::make(const Password& password, std::string& error) {
    // MultiByteToWideChar rejects a length of 0, so the empty password would otherwise be reported
    // as invalid text.
    if (password.size() == 0) {
        m_text = SysAllocStringLen(nullptr, 0);
        if (!m_text) throw std::bad_alloc();
        return true;
    }
    int length = static_cast<int>(password.size());
    int units =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, password.bytes(), length, nullptr, 0);
    if (units <= 0) {
        error = "the password is not valid text in the system code page";
        return false;
    }
    m_text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!m_text) throw std::bad_alloc();
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, password.bytes(), length, m_text, units);
    return true;
}

// The unneeded password file is checked first. With needed true and documentSource "-", a password
// file settles the conflict, since standard input then serves the document alone.
std::string passwordSourceProblem(const std::string* passwordFile,
                                  const std::string& documentSource, bool needed,
                                  const char* neededWith) {
    if (passwordFile && !needed) return std::string("--password-file goes with ") + neededWith;
    if (needed && !passwordFile && documentSource == "-")
        return "the password is read from standard input, so FILE cannot be - (use "
               "--password-file)";
    return "";
}

bool readPasswordText(const std::string* passwordFile, PasswordBstr& text) {
    Password password;
    std::string error;
    // make runs only after a successful read, so error holds the reason of whichever step failed.
    if (!readPassword(passwordFile, password, error) || !text.make(password, error)) {
        std::fprintf(stderr, "oxml: %s\n", error.c_str());
        return false;
    }
    return true;
}
