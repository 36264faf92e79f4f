// COM for the imaging codec. Where the system can keep the process's
// multithreaded apartment alive (CoIncrementMTAUsage), the library holds it
// and one imaging factory for as long as it is loaded, so that a call on
// any thread costs no apartment set-up; elsewhere each call enters and
// leaves COM itself and makes its own factory.
#include "ijl_internal.h"
#include <wincodec.h>

namespace {

typedef HANDLE MtaCookie;        // CO_MTA_USAGE_COOKIE, declared only for newer targets
typedef HRESULT (WINAPI* PFN_MTAUSAGE)(MtaCookie*);
typedef HRESULT (WINAPI* PFN_MTARELEASE)(MtaCookie);

INIT_ONCE s_once = INIT_ONCE_STATIC_INIT;
MtaCookie s_cookie;
bool s_mta;
IWICImagingFactory* s_factory;
IClassFactory* s_jpegDecoders;

BOOL CALLBACK Setup(PINIT_ONCE, PVOID, PVOID*)
{
    HMODULE ole = GetModuleHandleA("ole32.dll");
    PFN_MTAUSAGE increment = ole ? (PFN_MTAUSAGE)(void*)GetProcAddress(ole, "CoIncrementMTAUsage") : NULL;
    if (!increment || FAILED(increment(&s_cookie)))
        return TRUE;
    s_mta = true;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                (void**)&s_factory)))
        s_factory = NULL;
    if (FAILED(CoGetClassObject(CLSID_WICJpegDecoder, CLSCTX_INPROC_SERVER, NULL, IID_IClassFactory,
                                (void**)&s_jpegDecoders)))
        s_jpegDecoders = NULL;
    return TRUE;
}

} // namespace

IjlComScope::IjlComScope() : m_bUninit(false)
{
    InitOnceExecuteOnce(&s_once, Setup, NULL, NULL);
    if (!s_mta)
        m_bUninit = SUCCEEDED(CoInitializeEx(NULL, COINIT_MULTITHREADED));
}

IjlComScope::~IjlComScope()
{
    if (m_bUninit)
        CoUninitialize();
}

IWICImagingFactory* IjlComScope::Factory()
{
    IWICImagingFactory* f = s_factory;
    if (f) {
        f->AddRef();
        return f;
    }
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                (void**)&f)))
        return NULL;
    return f;
}

IWICBitmapDecoder* IjlComScope::JpegDecoder()
{
    IWICBitmapDecoder* d = NULL;
    if (s_jpegDecoders) {
        if (FAILED(s_jpegDecoders->CreateInstance(NULL, IID_IWICBitmapDecoder, (void**)&d)))
            d = NULL;
    } else if (FAILED(CoCreateInstance(CLSID_WICJpegDecoder, NULL, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                       (void**)&d))) {
        d = NULL;
    }
    return d;
}

// When the library is unloaded (not at process end), the factory and the
// hold on the apartment go with it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && !reserved && s_mta) {
        if (s_factory)
            s_factory->Release();
        if (s_jpegDecoders)
            s_jpegDecoders->Release();
        HMODULE ole = GetModuleHandleA("ole32.dll");
        PFN_MTARELEASE decrement = ole ? (PFN_MTARELEASE)(void*)GetProcAddress(ole, "CoDecrementMTAUsage") : NULL;
        if (decrement)
            decrement(s_cookie);
    }
    return TRUE;
}
