// HttpClientSettings: the time limits of every post and the trust anchors its
// TLS connections are checked against. The defaults are what a desktop HTTP
// client does: give up connecting after 30 seconds, give up when the server
// sends nothing for 60 seconds, and never let one post run past 10 minutes;
// certificates are checked against the system's trust store. The settings
// are process-wide and guarded; every client reads them once, when it is
// made. Tests shorten the limits and trust their own authority through
// replace(); nothing else changes them. A client with no answer limit of its
// own takes the process-wide one of the platform (OrvalexSetHttpAnswerLimit,
// which the oxml tool's --max-size sets).
#pragma once

#include <cstdint>
#include <string>

struct HttpClientSettings {
    int32_t connectTimeoutMs = 30000;
    // A post that moves less than one byte a second for this long fails.
    int32_t stallTimeoutSeconds = 60;
    // The limit of the whole post, 0 for none.
    int32_t totalTimeoutMs = 600000;
    // The largest answer a post takes, in bytes; 0 for no limit beyond what
    // a StringBuffer holds (under 2 GB). A longer answer fails the post.
    int64_t maxAnswerBytes = 0;
    // A PEM file of trusted authorities used in place of the system's store;
    // empty for the system's store.
    std::string trustFile;

    static HttpClientSettings current();
    // Installs settings for every client made from now on; returns the old ones.
    static HttpClientSettings replace(const HttpClientSettings& settings);
};
