// libjpeg for the library's readers and writers: an error manager that
// turns libjpeg's fatal errors into a jump back to the caller and keeps its
// warnings quiet.
#ifndef IJL_LIBJPEG_H
#define IJL_LIBJPEG_H

#include "ijl_internal.h"
#include <stdio.h>
#include <setjmp.h>
#include <jpeglib.h>
#include <jerror.h>

struct IjlJpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Installs the error manager on a decompress or compress object before
// jpeg_create_...; a fatal error then longjmps to errors->jump. Code that
// runs between setjmp and that jump holds no object with a destructor.
void IjlUseErrors(jpeg_common_struct* cinfo, IjlJpegErrors* errors);

// The library's result for the fatal error libjpeg reported.
int IjlErrorResult(const jpeg_common_struct* cinfo);

#endif
