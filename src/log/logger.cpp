/*
 * Sets the template and HTML mode the shared log needs before each rendering.
 */
#include "log/logger.h"

bool Logger::logDataInt(const char* keyword, int32_t value) {
    return m_log.logData(keyword, intToString(value));
}

void Logger::renderPlainText(StringBuffer& out) {
    m_log.setMessageTemplate("_MESSAGE_\r\n");
    m_log.setHtml(false);
    m_log.renderText(out);
}

void Logger::renderHtml(StringBuffer& out) {
    m_log.setMessageTemplate("_MESSAGE_<br>");
    m_log.setHtml(true);
    m_log.renderText(out);
    // Switched off again so that HTML mode does not outlast this call.
    m_log.setHtml(false);
}

void Logger::renderXmlText(StringBuffer& out) {
    m_log.setHtml(false);
    // The last index is inclusive; an empty log passes -1.
    m_log.renderXml(out, false, false, 0, m_log.entryCount() - 1);
}
