// The process-wide entry points of the JPEG library.
#include "jpeglib.h"
#include <ijl15.h>
#include <string.h>

namespace {

// Finds the entry points of the JPEG DLL at run time and drives decodes through them.
// LoadJpegLibrary sets the four statics below together or leaves them null, and HaveJpegLibrary
// reports which it is. A JpegReader owns one library record: Begin initialises it and reads the
// frame, Read decodes from that same record, and the destructor frees it. The statics have no
// lock, so loading and unloading must not overlap with a decode.
HMODULE s_module;
PFN_ijlInit s_init;
PFN_ijlRead s_read;
PFN_ijlFree s_free;

int IoType(const JpegSource& src, int scale)
{
    bool buffer = src.data != NULL;
    switch (scale) {
    case 2: return buffer ? IJL_JBUFF_READONEHALF : IJL_JFILE_READONEHALF;
    case 4: return buffer ? IJL_JBUFF_READONEQUARTER : IJL_JFILE_READONEQUARTER;
    case 8: return buffer ? IJL_JBUFF_READONEEIGHTH : IJL_JFILE_READONEEIGHTH;
    default: return buffer ? IJL_JBUFF_READWHOLEIMAGE : IJL_JFILE_READWHOLEIMAGE;
    }
}

// ijlInit and the stream's parameters read; the caller calls ijlFree.
bool Begin(JPEG_CORE_PROPERTIES* props, const JpegSource& src)
{
    // An empty path or a block of size 0 is refused before the library is called.
    if (!HaveJpegLibrary() || (!src.data && (!src.path || !*src.path)) || (src.data && !src.size))
        return false;
    memset(props, 0, sizeof *props);
    if (s_init(props) != IJL_OK)
        return false;
    if (src.data) {
        props->JPGBytes = const_cast<BYTE*>(src.data);
        props->JPGSizeBytes = src.size;
    } else {
        props->JPGFile = src.path;
    }
    // A frame with a zero side counts as a failure. The record is freed here because the
    // destructor frees it only when m_ok is set.
    if (s_read(props, src.data ? IJL_JBUFF_READPARAMS : IJL_JFILE_READPARAMS) != IJL_OK ||
        !props->JPGWidth || !props->JPGHeight) {
        s_free(props);
        return false;
    }
    return true;
}

}

bool LoadJpegLibrary()
{
    if (s_module)
        return true;
    char path[MAX_PATH + 16];
    // A result of MAX_PATH means the path was cut off, so it is refused. The 16 spare bytes leave
    // room for the DLL name after a long folder path.
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    char* slash = n && n < MAX_PATH ? strrchr(path, '\\') : NULL;
    if (!slash)
        return false;
    strcpy(slash + 1, "ijl15.dll");
    HMODULE module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return false;
    s_init = (PFN_ijlInit)(void*)GetProcAddress(module, "ijlInit");
    s_read = (PFN_ijlRead)(void*)GetProcAddress(module, "ijlRead");
    s_free = (PFN_ijlFree)(void*)GetProcAddress(module, "ijlFree");
    if (!s_init || !s_read || !s_free) {
        FreeLibrary(module);
        s_init = NULL;
        s_read = NULL;
        s_free = NULL;
        return false;
    }
    s_module = module;
    return true;
}

void UnloadJpegLibrary()
{
    // Readers that hold a frame must be gone by now, because their destructor calls s_free.
    if (s_module)
        FreeLibrary(s_module);
    s_module = NULL;
    s_init = NULL;
    s_read = NULL;
    s_free = NULL;
}

bool HaveJpegLibrary()
{
    return s_module && s_init && s_read && s_free;
}

struct JpegReader::Record {
    JPEG_CORE_PROPERTIES props;
};

JpegReader::JpegReader(const JpegSource& src) : m_record(new Record), m_ok(false), m_buffer(src.data != NULL)
{
    m_ok = Begin(&m_record->props, src);
}

JpegReader::~JpegReader()
{
    if (m_ok)
        s_free(&m_record->props);
    delete m_record;
}

int JpegReader::Width() const { return m_ok ? (int)m_record->props.JPGWidth : 0; }
int JpegReader::Height() const { return m_ok ? (int)m_record->props.JPGHeight : 0; }
int JpegReader::Channels() const { return m_ok ? (int)m_record->props.JPGChannels : 0; }

bool JpegReader::Read(int scale, BYTE* rows, int width, int height)
{
    if (!m_ok || !rows || width < 1 || height < 1)
        return false;
    JPEG_CORE_PROPERTIES& props = m_record->props;
    switch (props.JPGChannels) {
    case 1:
        props.JPGColor = IJL_G;
        props.DIBColor = IJL_BGR;
        break;
    case 3:
        props.JPGColor = IJL_YCBCR;
        props.DIBColor = IJL_BGR;
        break;
    default:
        props.JPGColor = IJL_OTHER;
        props.DIBColor = IJL_OTHER;
        break;
    }
    props.DIBBytes = rows;
    props.DIBWidth = width;
    props.DIBHeight = -height;              // bottom-up, as a DIB
    props.DIBChannels = 3;
    // Bytes that fill a row up to a multiple of 4: a width of 5 gives 15 bytes of pixels, rounded
    // up to 16, so 1 byte of padding.
    props.DIBPadBytes = (((DWORD)width * 3 + 3) & ~3u) - (DWORD)width * 3;
    // IoType looks only at whether data is set, so path and size can stay empty; the record still
    // holds the source from Begin.
    JpegSource src = {NULL, m_buffer ? props.JPGBytes : NULL, 0};
    return s_read(&props, IoType(src, scale)) == IJL_OK;
}

bool JpegReadParams(const JpegSource& src, int* width, int* height, int* channels)
{
    JpegReader reader(src);
    if (!reader.Ok())
        return false;
    *width = reader.Width();
    *height = reader.Height();
    if (channels)
        *channels = reader.Channels();
    return true;
}
