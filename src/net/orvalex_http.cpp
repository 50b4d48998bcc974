/*
 * Encodes the fields into a local body that lives until the client's post returns.
 */
#include "net/orvalex_http.h"

#include "net/http_request_data.h"
#include "text/string_buffer.h"

bool postWithFields(OrvalexHTTP& client, const StringBuffer& url, const HttpRequestData& fields,
                    StringBuffer& response) {
    StringBuffer body;
    fields.body(body);
    return client.post(url, body, response);
}
