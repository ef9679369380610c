#pragma once
// How the JPEG decoder and encoder take libjpeg's errors: a fatal one jumps
// back to the caller's setjmp with its message (libjpeg's own would exit the
// process), and warnings (corrupt data, decoded as far as it goes, as every
// viewer does) print nothing. Included only where libjpeg is.
#include <csetjmp>
#include <cstdio>
// After <cstdio>: it uses FILE.
#include <jpeglib.h>

namespace engine {

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // For cinfo.err, before the create call.
    jpeg_error_mgr* manager() {
        jpeg_std_error(&base);
        base.error_exit = [](j_common_ptr info) {
            auto* e = reinterpret_cast<JpegErrors*>(info->err);
            (*info->err->format_message)(info, e->message);
            std::longjmp(e->jump, 1);
        };
        base.emit_message = [](j_common_ptr, int) {};
        return &base;
    }
};

}  // namespace engine
