// Passwords for the commands that encrypt and decrypt. A password never comes
// from the command line, where other users of the machine could read it: it
// is the first line of a file (--password-file F) or one line of standard
// input, read without echo on a terminal. The line end (LF or CR LF) is not
// part of it; an empty line is the empty password. Every byte of it lives in
// memory that is wiped when it is no longer needed, and nothing here prints
// it.
#pragma once

#include <oleauto.h>

#include <cstddef>
#include <string>

// The bytes of a password; the memory is wiped when it grows and when the
// object goes.
class Password {
  public:
    Password() = default;
    ~Password();
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;

    const char* bytes() const { return m_data ? m_data : ""; }
    size_t size() const { return m_size; }
    void append(const char* bytes, size_t n);

  private:
    char* m_data = nullptr;
    size_t m_size = 0, m_capacity = 0;
};

// The longest password accepted (a guard against reading a huge file).
constexpr size_t kMaxPasswordBytes = 65536;

// Reads the password from passwordFile, or from standard input when that is
// null (with a prompt on standard error and echo off when standard input is
// a terminal). False, with error set, when there is no line to read, the
// read fails, the line is longer than kMaxPasswordBytes or holds a NUL byte.
bool readPassword(const std::string* passwordFile, Password& password, std::string& error);

// The password as a COM string, the form the members take; its memory is
// wiped before it is freed.
class PasswordBstr {
  public:
    PasswordBstr() = default;
    ~PasswordBstr();
    PasswordBstr(const PasswordBstr&) = delete;
    PasswordBstr& operator=(const PasswordBstr&) = delete;

    // False, with error set, when the bytes are not text in the ANSI code
    // page: the member would get other bytes than the file holds.
    bool make(const Password& password, std::string& error);
    BSTR get() const { return m_text; }

  private:
    BSTR m_text = nullptr;
};

// What is wrong with where the password would come from, or "": standard
// input cannot give both the document (documentSource "-") and the
// password, and a password file is only for a command that needs one.
std::string passwordSourceProblem(const std::string* passwordFile,
                                  const std::string& documentSource, bool needed,
                                  const char* neededWith);

// readPassword and PasswordBstr::make in one step for a command; false
// after printing why not on standard error.
bool readPasswordText(const std::string* passwordFile, PasswordBstr& text);
