// The pixel layout of a TIFF picture, read from the tags of its IFD0, and
// its rows decoded into 8-bit RGB. Uncompressed, PackBits and LZW strips
// (LZW with or without horizontal differences); 1-,
// 2-, 4-, 8- and 16-bit grey (either polarity) and palette samples, 8- and
// 16-bit RGB with or without extra samples, chunky or planar. Any other
// layout is refused before a pixel is made.
#ifndef TAGREAD2_TIFF_RASTER_H
#define TAGREAD2_TIFF_RASTER_H

#include <tiffreader.h>
#include <functional>
#include <vector>

class CTiffFormat;
class CKemDecodeCallBack;

class CTiffRaster {
public:
    // S_OK when the layout can be decoded; E_NOTIMPL for a layout that is
    // read but not decoded here (why in Refusal()); E_FAIL for tags that
    // do not describe a picture.
    HRESULT Read(const CTiffFormat& tiff);
    const char* Refusal() const { return m_refusal; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Strip bands: a band is one strip, or one strip of every plane.
    size_t Bands() const { return m_bands; }

    // Decodes band after band and hands each row, top first, to sink as
    // width x 3 bytes R, G, B. Rows of a strip that is missing, cut short
    // or damaged come out black. The callback's OnProgress follows every
    // band; zero stops the decoding (the rows not reached stay unsent).
    // wanted, when given, names the rows to send (height entries); strips
    // without one are not decoded.
    typedef std::function<void(int y, const BYTE* rgb)> RowSink;
    void Decode(const RowSink& sink, CKemDecodeCallBack* callback,
                const std::vector<bool>* wanted = NULL) const;

private:
    bool DecodeStrip(size_t index, size_t rows, std::vector<BYTE>& out) const;
    void AddDifferences(BYTE* row) const;
    void ToRgb(const std::vector<const BYTE*>& planes, BYTE* rgb) const;
    bool ToRgbFast(const std::vector<const BYTE*>& planes, BYTE* rgb) const;
    BYTE Sample(const BYTE* row, size_t index) const;

    CTiffReader m_reader;
    const char* m_refusal = "";
    int m_width = 0, m_height = 0;
    int m_bits = 0, m_samples = 0, m_photometric = 0, m_compression = 0;
    bool m_planar = false, m_differences = false;
    size_t m_rowsPerStrip = 0, m_bands = 0, m_rowBytes = 0;
    std::vector<DWORD> m_offsets, m_counts;
    std::vector<BYTE> m_palette;        // R, G, B per index
};

#endif
