// The four exported calls: they check the record and dispatch.
#include "ijl_internal.h"
#include <string.h>

// Guards the record with a mark: init clears the record, fills in defaults and sets the mark, read
// and write refuse a record without it, and free takes it away again. A read finds the stream's
// bytes in a file or in the caller's memory, checks the frame header, and then either reports the
// header or has the stream decoded. A write goes to the encoder with either a buffer or a path as
// its target.
int __stdcall ijlInit(JPEG_CORE_PROPERTIES* props)
{
    if (!props)
        return IJL_BAD_ARGUMENT;
    memset(props, 0, sizeof(*props));
    props->DIBChannels = 3;
    props->DIBColor = IJL_BGR;
    props->JPGChannels = 3;
    props->JPGColor = IJL_YCBCR;
    props->JPGSubsampling = IJL_411;
    props->jquality = 75;
    props->jprops.dwInitMark = IJL_INIT_MARK;
    return IJL_OK;
}

int __stdcall ijlFree(JPEG_CORE_PROPERTIES* props)
{
    if (!props)
        return IJL_BAD_ARGUMENT;
    // Without the mark the other fields may be garbage, so nothing is released. A second free
    // therefore skips the release and still returns IJL_OK.
    if (props->jprops.dwInitMark == IJL_INIT_MARK)
        IjlFileRelease(props);
    props->jprops.dwInitMark = 0;
    return IJL_OK;
}

// The reduction of a read type, 0 for a params read, -1 for no read type.
static int ReadFactor(int ioType, bool* fromFile)
{
    *fromFile = (ioType % 2) == 0;
    switch (ioType) {
    case IJL_JFILE_READPARAMS: case IJL_JBUFF_READPARAMS: return 0;
    case IJL_JFILE_READWHOLEIMAGE: case IJL_JBUFF_READWHOLEIMAGE: return 1;
    case IJL_JFILE_READONEHALF: case IJL_JBUFF_READONEHALF: return 2;
    case IJL_JFILE_READONEQUARTER: case IJL_JBUFF_READONEQUARTER: return 4;
    case IJL_JFILE_READONEEIGHTH: case IJL_JBUFF_READONEEIGHTH: return 8;
    }
    // The caller must test for this before it uses fromFile, which is set even for an unknown
    // type.
    return -1;
}

int __stdcall ijlRead(JPEG_CORE_PROPERTIES* props, int ioType)
{
    if (!props)
        return IJL_BAD_ARGUMENT;
    if (props->jprops.dwInitMark != IJL_INIT_MARK)
        return IJL_NOT_INITIALISED;
    bool fromFile;
    int factor = ReadFactor(ioType, &fromFile);
    if (factor < 0)
        return IJL_BAD_ARGUMENT;

    const BYTE* data = nullptr;
    size_t size = 0;
    IjlFrameInfo info;
    if (fromFile) {
        // A params read reads the head of the file only; a decode reads the
        // rest. The record keeps what it read until ijlFree.
        if (!props->JPGFile)
            return IJL_FILE_ERROR;
        // The head read also fills info, while the whole read yields only bytes, which the next
        // check parses.
        if (factor == 0 ? !IjlFileHead(props, &data, &size, &info) : !IjlFileWhole(props, &data, &size))
            return IJL_FILE_ERROR;
        // After a head read, a width of 0 means that no usable frame header was found.
        if (factor == 0 ? info.width == 0 : !IjlParseFrame(data, size, &info))
            return IJL_BAD_STREAM;
    } else {
        if (!props->JPGBytes || props->JPGSizeBytes == 0)
            return IJL_BAD_ARGUMENT;
        data = props->JPGBytes;
        size = props->JPGSizeBytes;
        if (!IjlParseFrame(data, size, &info))
            return IJL_BAD_STREAM;
    }
    if (factor == 0) {
        // These are the sizes of the full frame. A caller that wants a reduced read works out the
        // DIB size from them.
        props->JPGWidth = info.width;
        props->JPGHeight = info.height;
        props->JPGChannels = info.channels;
        props->JPGColor = info.color;
        props->JPGSubsampling = info.subsampling;
        return IJL_OK;
    }
    return IjlDecodeToDib(props, data, size, factor);
}

int __stdcall ijlWrite(JPEG_CORE_PROPERTIES* props, int ioType)
{
    if (!props)
        return IJL_BAD_ARGUMENT;
    if (props->jprops.dwInitMark != IJL_INIT_MARK)
        return IJL_NOT_INITIALISED;
    // For a buffer write, JPGSizeBytes is the capacity of JPGBytes on entry.
    if (ioType == IJL_JBUFF_WRITEWHOLEIMAGE)
        return IjlEncodeDib(props, props->JPGBytes, props->JPGSizeBytes, NULL);
    if (ioType == IJL_JFILE_WRITEWHOLEIMAGE)
        return props->JPGFile ? IjlEncodeDib(props, NULL, 0, props->JPGFile) : IJL_BAD_ARGUMENT;
    return IJL_BAD_ARGUMENT;
}
