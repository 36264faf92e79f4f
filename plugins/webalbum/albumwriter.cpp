#include "albumwriter.h"

#include <fnputil.h>
#include <plghub1.h>

#include <string.h>

CWebAlbumWriter::CWebAlbumWriter(CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter)
    : m_pImporter(importer), m_pExporter(exporter), m_nIndexPages(0), m_nPictures(0), m_nStep(0), m_nGridWidth(0)
{
    memset(&m_settings, 0, sizeof(m_settings));
}

CWebAlbumWriter::~CWebAlbumWriter() {}

void CWebAlbumWriter::SetSettings(const WEBALBUM_SETTINGS* settings, int /*pageCount*/)
{
    m_settings = *settings;
}

void CWebAlbumWriter::AddCell(WEBALBUM_CELL* cell)
{
    m_cells.push_back(cell);
}

void CWebAlbumWriter::CountPages()
{
    int perPage = m_settings.nRows * m_settings.nColumns;
    m_nPictures = 0;
    for (WEBALBUM_CELL* cell : m_cells)
        if (cell && cell->pThumbHeader)
            ++m_nPictures;
    m_nIndexPages = perPage > 0 ? (int)m_cells.size() / perPage : 0;
    if (perPage > 0 && m_cells.size() % perPage)
        ++m_nIndexPages;
}

int CWebAlbumWriter::GetPictureNumber(const WEBALBUM_CELL* cell) const
{
    int number = 0;
    for (WEBALBUM_CELL* c : m_cells) {
        if (c && c->pThumbHeader)
            ++number;
        if (c == cell)
            return number;
    }
    return 0;
}

void CWebAlbumWriter::FitSize(int width, int height, int maxWidth, int maxHeight, int* fitWidth, int* fitHeight)
{
    long long w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    long long fw = w, fh = h;
    if (fw > maxWidth) {
        fh = h * maxWidth / w;
        fw = maxWidth;
    }
    if (fh > maxHeight) {
        fw = w * maxHeight / h;
        fh = maxHeight;
    }
    *fitWidth = fw > 0 ? (int)fw : 1;
    *fitHeight = fh > 0 ? (int)fh : 1;
}

BOOL CWebAlbumWriter::GetPictureInfo(WEBALBUM_CELL* cell, int* width, int* height)
{
    *width = *height = 0;
    if (!m_pImporter || !cell || !cell->lpszPublishPath)
        return FALSE;
    if (m_pImporter->IsSupported(7, cell->lpszPublishPath, NULL, 0) != 1)
        return FALSE;
    void* image = m_pImporter->OpenImage(cell->lpszPublishPath, NULL, 0);
    if (!image)
        return FALSE;
    PLGIIP_IMAGEINFO info = {};
    BOOL ok = m_pImporter->GetImageInfo(image, &info);
    m_pImporter->CloseImage(image);
    if (!ok)
        return FALSE;
    int w = (int)info.dwWidth, h = (int)info.dwHeight;
    if (cell->nOrientation == 6 || cell->nOrientation == 8) {
        int held = w;
        w = h;
        h = held;
    }
    FitSize(w, h, m_settings.nImageWidth, m_settings.nImageHeight, width, height);
    return TRUE;
}

COleDateTime ParseExifDateTime(const char* text)
{
    return ParseExifDate(text);
}
