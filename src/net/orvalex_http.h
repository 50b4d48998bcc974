// OrvalexHTTP: the abstract HTTP client behind HttpPost. A client sends one
// POST request with a form-encoded body and appends the response body to a
// buffer. It writes nothing to any log: the caller reports failures.
#pragma once

class HttpRequestData;
class StringBuffer;

class OrvalexHTTP {
  public:
    OrvalexHTTP() = default;
    OrvalexHTTP(const OrvalexHTTP&) = delete;
    OrvalexHTTP& operator=(const OrvalexHTTP&) = delete;
    virtual ~OrvalexHTTP() = default;

    // Posts body to url and appends the answer's body to response; true when
    // an answer arrived whole (whatever its status code).
    virtual bool post(const StringBuffer& url, const StringBuffer& body,
                      StringBuffer& response) = 0;
};

// Builds the body from the fields and posts it with the client.
bool postWithFields(OrvalexHTTP& client, const StringBuffer& url, const HttpRequestData& fields,
                    StringBuffer& response);
