/*
 * Turns a summary into a COM error object and hands it to the calling thread.
 */
#include "log/rich_error_info.h"

#include <oleauto.h>
#include <windows.h>

void RichErrorInfo::publish(const StringBuffer& description) {
    ICreateErrorInfo* creator = nullptr;
    if (FAILED(CreateErrorInfo(&creator)) || !creator) return;
    BSTR text = description.toBstr();
    BSTR source = StringBuffer(m_source).toBstr();
    creator->SetDescription(text);
    creator->SetGUID(m_iid);
    creator->SetSource(source);
    // The setters keep their own copies, so both strings are freed here.
    SysFreeString(text);
    SysFreeString(source);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) &&
        info) {
        // The thread takes its own reference; ours is still released.
        SetErrorInfo(0, info);
        info->Release();
    }
    creator->Release();
}
