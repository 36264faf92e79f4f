/* The native yardstick of the catalogue's benchmark: one Linux process
 * that shows every picture of a folder as a thumbnail the plainest way.
 * For each file it reads the head (64 KB), finds the Exif thumbnail (IFD1's
 * JPEG offset and length) and decodes it; a file without one is read whole
 * and decoded at 1/8 of its size. Pixels are decoded to RGB rows and
 * dropped. Prints: files, thumbnails decoded, reduced decodes, failures,
 * milliseconds.
 * Built by run_bench.sh with the host's compiler and libjpeg.
 * Usage: native_thumbs FOLDER */
#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <jpeglib.h>

struct fail {
    struct jpeg_error_mgr mgr;
    jmp_buf jump;
};

static void on_error(j_common_ptr c)
{
    longjmp(((struct fail*)c->err)->jump, 1);
}

static void on_message(j_common_ptr c)
{
    (void)c;
}

/* Decodes a JPEG block at 1/denominator; 0 on failure. */
static int decode(const unsigned char* data, unsigned long size, int denominator)
{
    struct jpeg_decompress_struct d;
    struct fail err;
    JSAMPROW row = NULL;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.output_message = on_message;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        free(row);
        return 0;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, data, size);
    jpeg_read_header(&d, TRUE);
    d.scale_num = 1;
    d.scale_denom = denominator;
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    row = malloc((size_t)d.output_width * d.output_components);
    while (d.output_scanline < d.output_height)
        jpeg_read_scanlines(&d, &row, 1);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    free(row);
    return 1;
}

static unsigned get16(const unsigned char* p, int le)
{
    return le ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
}

static uint32_t get32(const unsigned char* p, int le)
{
    return le ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24
              : (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

/* The embedded thumbnail's place in the file: 1 and *at, *len when found. */
static int find_thumbnail(const unsigned char* b, size_t n, size_t* at, size_t* len)
{
    size_t pos = 2;
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 0;
    while (pos + 4 <= n && b[pos] == 0xFF) {
        unsigned marker = b[pos + 1], seg = get16(b + pos + 2, 0);
        if (marker == 0xDA)
            return 0;
        if (marker == 0xE1 && pos + 4 + seg <= n + 2 && seg >= 16 && memcmp(b + pos + 4, "Exif\0\0", 6) == 0) {
            const unsigned char* t = b + pos + 10;
            size_t tn = seg - 8;
            int le = t[0] == 'I';
            uint32_t ifd = get32(t + 4, le);
            if (ifd + 2 > tn)
                return 0;
            unsigned count = get16(t + ifd, le);
            if (ifd + 2 + count * 12 + 4 > tn)
                return 0;
            uint32_t ifd1 = get32(t + ifd + 2 + count * 12, le);
            if (!ifd1 || ifd1 + 2 > tn)
                return 0;
            count = get16(t + ifd1, le);
            uint32_t off = 0, size = 0;
            for (unsigned i = 0; i < count && ifd1 + 2 + (i + 1) * 12 <= tn; ++i) {
                const unsigned char* e = t + ifd1 + 2 + i * 12;
                if (get16(e, le) == 0x201)
                    off = get32(e + 8, le);
                else if (get16(e, le) == 0x202)
                    size = get32(e + 8, le);
            }
            if (!off || !size || off + size > tn)
                return 0;
            *at = (size_t)(t - b) + off;
            *len = size;
            return 1;
        }
        pos += 2 + seg;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: native_thumbs FOLDER\n");
        return 2;
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    DIR* dir = opendir(argv[1]);
    if (!dir)
        return 1;
    static unsigned char head[64 * 1024];
    int files = 0, thumbs = 0, reduced = 0, failed = 0;
    struct dirent* e;
    char path[4096];
    while ((e = readdir(dir)) != NULL) {
        if (e->d_name[0] == '.')
            continue;
        snprintf(path, sizeof path, "%s/%s", argv[1], e->d_name);
        int fd = open(path, O_RDONLY);
        if (fd < 0)
            continue;
        ++files;
        ssize_t got = read(fd, head, sizeof head);
        size_t at, len;
        if (got > 0 && find_thumbnail(head, (size_t)got, &at, &len) && decode(head + at, len, 1)) {
            ++thumbs;
        } else {
            struct stat st;
            unsigned char* whole = NULL;
            if (fstat(fd, &st) == 0 && st.st_size > 0 && (whole = malloc((size_t)st.st_size)) != NULL &&
                pread(fd, whole, (size_t)st.st_size, 0) == st.st_size && decode(whole, (unsigned long)st.st_size, 8))
                ++reduced;
            else
                ++failed;
            free(whole);
        }
        close(fd);
    }
    closedir(dir);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("native files %d thumbnails %d reduced %d failed %d ms %.0f\n", files, thumbs, reduced, failed,
           (t1.tv_sec - t0.tv_sec) * 1000.0 + (t1.tv_nsec - t0.tv_nsec) / 1e6);
    return 0;
}
