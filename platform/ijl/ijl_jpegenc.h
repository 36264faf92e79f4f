// The library's own baseline JPEG encoder.
#ifndef IJL_JPEGENC_H
#define IJL_JPEGENC_H

#include "ijl_internal.h"

struct JpegEncodeParams {
    UINT width;
    UINT height;
    bool grey;                              // one component, else YCbCr
    IJL_JPGSUBSAMPLING subsampling;         // IJL_NONE, IJL_422, anything else 4:2:0
    int quality;                            // 1 to 100
    void* context;
    // Fills one top-down row: BGR bytes, or grey bytes when grey is set.
    void (*getRow)(void* context, UINT y, BYTE* out);
};

// IJL_OK with the stream's length, or IJL_BUFFER_TOO_SMALL when it does not
// fit outSize bytes (nothing is written past them).
int JpegEncode(const JpegEncodeParams& p, BYTE* out, size_t outSize, size_t* written);

#endif
