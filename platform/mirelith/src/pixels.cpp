// Pictures through the Windows Imaging Component.
#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include "mirelith/pixels.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// COM for the calling thread while a codec call runs.
struct ComScope {
    // True when this scope has a CoUninitialize to pay back. S_FALSE means COM was already up on
    // the thread, but it still adds to the count and must be matched. A failed call, as on a
    // thread already in another apartment mode, owes nothing.
    bool owned;
    ComScope()
    {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        owned = hr == S_OK || hr == S_FALSE;
    }
    ~ComScope()
    {
        if (owned)
            CoUninitialize();
    }
};

// Takes the pointer by reference and clears it, so a second call on the same variable does nothing
// and null is accepted.
template <class T> void Release(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// The caller owns the returned factory and needs a live ComScope around it. Null means it could
// not be created.
IWICImagingFactory* Factory()
{
    IWICImagingFactory* f = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&f))))
        return nullptr;
    return f;
}

IconType TypeOf(const GUID& container)
{
    if (IsEqualGUID(container, GUID_ContainerFormatPng))
        return ICON_PNG;
    if (IsEqualGUID(container, GUID_ContainerFormatBmp))
        return ICON_BMP;
    if (IsEqualGUID(container, GUID_ContainerFormatGif))
        return ICON_GIF;
    if (IsEqualGUID(container, GUID_ContainerFormatJpeg))
        return ICON_JPEG;
    return ICON_UNKNOWN;
}

bool ContainerOf(IconType type, GUID* g)
{
    switch (type) {
    case ICON_BMP: *g = GUID_ContainerFormatBmp; return true;
    case ICON_PNG: *g = GUID_ContainerFormatPng; return true;
    case ICON_GIF: *g = GUID_ContainerFormatGif; return true;
    case ICON_JPEG: *g = GUID_ContainerFormatJpeg; return true;
    default: return false;
    }
}

// The limit is 67,108,864 pixels, which 8192 by 8192 meets exactly. At four bytes each that is 256
// MiB, so the byte counts passed to the codecs fit in a 32-bit UINT.
const size_t kMaxPixels = 1u << 26;   // 64 Mpixel: larger pictures are refused

// Encodes into a stream; true when committed.
bool Encode(IWICImagingFactory* f, IStream* stream, IconType type, const ColRGBA* pixels, int w, int h)
{
    GUID container;
    // The sign tests come before the multiplication because a negative size cast to size_t would
    // turn into a huge number.
    if (!ContainerOf(type, &container) || !pixels || w <= 0 || h <= 0 ||
        static_cast<size_t>(w) * static_cast<size_t>(h) > kMaxPixels)
        return false;
    IWICBitmapEncoder* enc = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* props = nullptr;
    IWICBitmap* bmp = nullptr;
    IWICFormatConverter* conv = nullptr;
    bool ok = false;
    // Runs once; any failing step breaks out to the shared releases below. The interface pointers
    // start as null, so those never reached are skipped there.
    do {
        if (FAILED(f->CreateEncoder(container, nullptr, &enc)))
            break;
        if (FAILED(enc->Initialize(stream, WICBitmapEncoderNoCache)))
            break;
        if (FAILED(enc->CreateNewFrame(&frame, &props)))
            break;
        if (FAILED(frame->Initialize(props)))
            break;
        if (FAILED(frame->SetSize(static_cast<UINT>(w), static_cast<UINT>(h))))
            break;
        // Our blocks are R, G, B, A bytes; the codecs want B, G, R, A.
        std::vector<BYTE> bgra(static_cast<size_t>(w) * h * 4);
        for (size_t k = 0; k < static_cast<size_t>(w) * h; ++k) {
            bgra[k * 4 + 0] = pixels[k].b;
            bgra[k * 4 + 1] = pixels[k].g;
            bgra[k * 4 + 2] = pixels[k].r;
            bgra[k * 4 + 3] = pixels[k].a;
        }
        WICPixelFormatGUID want = GUID_WICPixelFormat32bppBGRA;
        // JPEG and BMP are written as plain 24-bit colour without alpha, GIF through a palette,
        // and PNG keeps all four channels.
        if (type == ICON_JPEG || type == ICON_BMP)
            want = GUID_WICPixelFormat24bppBGR;
        else if (type == ICON_GIF)
            want = GUID_WICPixelFormat8bppIndexed;
        // SetPixelFormat may replace this with the nearest format the encoder supports, so the
        // steps below test fmt and not want.
        WICPixelFormatGUID fmt = want;
        if (FAILED(frame->SetPixelFormat(&fmt)))
            break;
        if (IsEqualGUID(fmt, GUID_WICPixelFormat32bppBGRA)) {
            if (FAILED(frame->WritePixels(static_cast<UINT>(h), static_cast<UINT>(w) * 4,
                                          static_cast<UINT>(bgra.size()), bgra.data())))
                break;
        } else {
            if (FAILED(f->CreateBitmapFromMemory(static_cast<UINT>(w), static_cast<UINT>(h),
                                                 GUID_WICPixelFormat32bppBGRA, static_cast<UINT>(w) * 4,
                                                 static_cast<UINT>(bgra.size()), bgra.data(), &bmp)))
                break;
            IWICBitmapSource* src = bmp;
            if (IsEqualGUID(fmt, GUID_WICPixelFormat8bppIndexed)) {
                IWICPalette* pal = nullptr;
                if (FAILED(f->CreatePalette(&pal)))
                    break;
                // The palette is drawn from this picture's own colours, at most 256, with no
                // transparent entry added. It has to be set on the frame before the pixels are
                // written.
                bool palOk = SUCCEEDED(pal->InitializeFromBitmap(bmp, 256, FALSE));
                if (palOk)
                    palOk = SUCCEEDED(frame->SetPalette(pal));
                if (palOk && SUCCEEDED(f->CreateFormatConverter(&conv)))
                    palOk = SUCCEEDED(conv->Initialize(bmp, fmt, WICBitmapDitherTypeNone, pal, 0,
                                                       WICBitmapPaletteTypeCustom));
                else
                    palOk = false;
                // Released before the result is tested, so success and failure both let go of it.
                pal->Release();
                if (!palOk)
                    break;
                src = conv;
            } else {
                if (FAILED(f->CreateFormatConverter(&conv)))
                    break;
                if (FAILED(conv->Initialize(bmp, fmt, WICBitmapDitherTypeNone, nullptr, 0,
                                            WICBitmapPaletteTypeCustom)))
                    break;
                src = conv;
            }
            if (FAILED(frame->WriteSource(src, nullptr)))
                break;
        }
        // The frame has to be committed before the encoder that holds it. Only after both is the
        // stream a complete picture.
        if (FAILED(frame->Commit()) || FAILED(enc->Commit()))
            break;
        ok = true;
    } while (false);
    Release(conv);
    Release(bmp);
    Release(props);
    Release(frame);
    Release(enc);
    return ok;
}

} // namespace

int readPixels(FILE* file, IconType* type, ColRGBA** pixels, int* width, int* height,
               const char* name, int widthHint, int heightHint)
{
    (void)name;
    (void)widthHint;
    (void)heightHint;
    if (type)
        *type = ICON_UNKNOWN;
    if (!file || !pixels || !width || !height)
        return 0;
    *pixels = nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        // Tested after each block of up to 8192 bytes, so an oversized file is given up soon after
        // passing 256 MiB instead of being read to its end.
        if (bytes.size() > (256u << 20))
            return 0;
    }
    return readPixelsFromMemory(bytes.data(), bytes.size(), type, pixels, width, height);
}

int readPixelsFromMemory(const void* data, size_t size, IconType* type, ColRGBA** pixels, int* width,
                         int* height)
{
    if (type)
        *type = ICON_UNKNOWN;
    if (!pixels || !width || !height)
        return 0;
    *pixels = nullptr;
    // The upper limit also keeps the cast to UINT below from losing bits.
    if (!data || size == 0 || size > (256u << 20))
        return 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    ComScope com;
    IWICImagingFactory* f = Factory();
    if (!f)
        return 0;
    IStream* stream = SHCreateMemStream(bytes, static_cast<UINT>(size));
    IWICBitmapDecoder* dec = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* conv = nullptr;
    int ok = 0;
    do {
        if (!stream)
            break;
        if (FAILED(f->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &dec)))
            break;
        // Only the first frame is read, so an animated GIF gives its opening picture.
        if (FAILED(dec->GetFrame(0, &frame)))
            break;
        UINT w = 0, h = 0;
        // Each side may reach 65535, but the product is limited too: 65535 by 1024 passes and
        // 65535 by 1025 does not. This bounds the allocation before any pixel is decoded.
        if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 ||
            static_cast<size_t>(w) * h > kMaxPixels || w > 65535 || h > 65535)
            break;
        if (FAILED(f->CreateFormatConverter(&conv)))
            break;
        // This format has the same byte order as ColRGBA, so CopyPixels can fill the result block
        // directly.
        if (FAILED(conv->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                    nullptr, 0, WICBitmapPaletteTypeCustom)))
            break;
        size_t count = static_cast<size_t>(w) * h;
        ColRGBA* out = static_cast<ColRGBA*>(std::malloc(count * sizeof(ColRGBA)));
        if (!out)
            break;
        // Until this succeeds the block belongs to this function, which frees it on failure.
        // Afterwards it goes to the caller, who releases it with std::free.
        if (FAILED(conv->CopyPixels(nullptr, w * 4, static_cast<UINT>(count * 4),
                                    reinterpret_cast<BYTE*>(out)))) {
            std::free(out);
            break;
        }
        GUID container;
        // A container that cannot be named leaves the type as ICON_UNKNOWN, but the picture still
        // counts as read.
        if (type && SUCCEEDED(dec->GetContainerFormat(&container)))
            *type = TypeOf(container);
        *pixels = out;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
        ok = 1;
    } while (false);
    // These run before com is destroyed at the end of the function, since COM objects must be let
    // go while COM is still up.
    Release(conv);
    Release(frame);
    Release(dec);
    Release(stream);
    f->Release();
    return ok;
}

int writePixels(const char* path, IconType type, const ColRGBA* pixels, int width, int height)
{
    if (!path || !*path)
        return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 0;
    int ok = writePixels(f, type, pixels, width, height);
    // Buffered bytes may reach the disk only now, so a full disk can first show up as a failed
    // close.
    if (std::fclose(f) != 0)
        ok = 0;
    // Removes a partial picture so that it isn't taken for a good one. The file is closed first
    // because Windows can refuse to delete an open file.
    if (!ok)
        DeleteFileA(path);
    return ok;
}

int writePixels(FILE* file, IconType type, const ColRGBA* pixels, int width, int height)
{
    if (!file)
        return 0;
    ComScope com;
    IWICImagingFactory* f = Factory();
    if (!f)
        return 0;
    IStream* stream = nullptr;
    int ok = 0;
    // The picture is encoded into memory first, so a failed encode puts nothing into the caller's
    // file. TRUE makes the stream own its memory block, which goes when the stream is released.
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
        Encode(f, stream, type, pixels, width, height)) {
        HGLOBAL mem = nullptr;
        STATSTG st;
        if (SUCCEEDED(GetHGlobalFromStream(stream, &mem)) &&
            SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME))) {
            // The length comes from the stream, because the memory block behind it may be larger
            // than what was written.
            size_t size = static_cast<size_t>(st.cbSize.QuadPart);
            const void* data = GlobalLock(mem);
            if (data) {
                ok = std::fwrite(data, 1, size, file) == size;
                GlobalUnlock(mem);
            }
        }
    }
    Release(stream);
    f->Release();
    return ok;
}

// Fills into when it is given, which must then hold newWidth * newHeight pixels, and otherwise
// allocates a block the caller frees with std::free. Bad sizes or a failed allocation give null.
ColRGBA* scalePixels(const ColRGBA* pixels, int width, int height, int newWidth, int newHeight,
                     ColRGBA* into)
{
    if (!pixels || width < 1 || height < 1 || newWidth < 1 || newHeight < 1 ||
        static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) > kMaxPixels)
        return nullptr;
    ColRGBA* out = into ? into
                        : static_cast<ColRGBA*>(std::malloc(static_cast<size_t>(newWidth) * newHeight *
                                                            sizeof(ColRGBA)));
    if (!out)
        return nullptr;
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            double acc[4] = {0, 0, 0, 0};
            double wsum = 0;
            // Adds a source pixel with weight wgt, its colour weighted by its alpha too.
            auto add = [&](const ColRGBA& p, double wgt) {
                // Weighting colour by alpha keeps transparent pixels from tinting their
                // neighbours. Opaque red and fully transparent black at equal weight give red
                // 65025 / 255 = 255 and alpha 127.5, stored as 128.
                double pa = p.a * wgt;
                acc[0] += p.r * pa;
                acc[1] += p.g * pa;
                acc[2] += p.b * pa;
                acc[3] += pa;
                wsum += wgt;
            };
            // Same-size copies come here too, each pixel then covering exactly one source pixel.
            // Growing in either direction takes the bilinear branch for both.
            if (newWidth <= width && newHeight <= height) {
                // Area average over the source rectangle this pixel covers.
                double x0 = static_cast<double>(x) * width / newWidth;
                // Going from 3 columns to 2, pixel 0 covers 0 to 1.5, so source column 0 counts
                // with weight 1 and column 1 with 0.5.
                double x1 = static_cast<double>(x + 1) * width / newWidth;
                double y0 = static_cast<double>(y) * height / newHeight;
                double y1 = static_cast<double>(y + 1) * height / newHeight;
                for (int sy = static_cast<int>(y0); sy < height && sy < y1; ++sy) {
                    double wy = (sy + 1 < y1 ? sy + 1 : y1) - (sy > y0 ? sy : y0);
                    for (int sx = static_cast<int>(x0); sx < width && sx < x1; ++sx) {
                        double wx = (sx + 1 < x1 ? sx + 1 : x1) - (sx > x0 ? sx : x0);
                        add(pixels[static_cast<size_t>(sy) * width + sx], wx * wy);
                    }
                }
            } else {
                // Bilinear between the nearest source pixels.
                double fx = (x + 0.5) * width / newWidth - 0.5;
                double fy = (y + 0.5) * height / newHeight - 0.5;
                // A cast rounds toward zero, so negative positions are set to -1 by hand. Going
                // from 2 columns to 4, x = 0 gives fx = -0.25, ix = -1 and tx = 0.75; both samples
                // then clamp to column 0.
                int ix = static_cast<int>(fx < 0 ? -1 : fx), iy = static_cast<int>(fy < 0 ? -1 : fy);
                double tx = fx - ix, ty = fy - iy;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        int sx = ix + dx, sy = iy + dy;
                        sx = sx < 0 ? 0 : (sx >= width ? width - 1 : sx);
                        sy = sy < 0 ? 0 : (sy >= height ? height - 1 : sy);
                        add(pixels[static_cast<size_t>(sy) * width + sx],
                            (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty));
                    }
            }
            ColRGBA& o = out[static_cast<size_t>(y) * newWidth + x];
            // With no alpha there is no colour to recover and the division would be by zero, so
            // the pixel becomes transparent black.
            if (acc[3] > 0) {
                o.r = static_cast<uint8_t>(acc[0] / acc[3] + 0.5);
                o.g = static_cast<uint8_t>(acc[1] / acc[3] + 0.5);
                o.b = static_cast<uint8_t>(acc[2] / acc[3] + 0.5);
            } else {
                o.r = o.g = o.b = 0;
            }
            double a = wsum > 0 ? acc[3] / wsum : 0;
            o.a = static_cast<uint8_t>(a > 255 ? 255 : a + 0.5);
        }
    }
    return out;
}

ColRGBA blendPixels(ColRGBA p, ColRGBA bg)
{
    ColRGBA o;
    // Adding 127 rounds to the nearest value. Red 150 with alpha 100 over black gives (15000 +
    // 127) / 255 = 59, where plain division would give 58.
    o.r = static_cast<uint8_t>((p.r * p.a + bg.r * (255 - p.a) + 127) / 255);
    o.g = static_cast<uint8_t>((p.g * p.a + bg.g * (255 - p.a) + 127) / 255);
    o.b = static_cast<uint8_t>((p.b * p.a + bg.b * (255 - p.a) + 127) / 255);
    o.a = 255;
    return o;
}

// Hands back the new block and leaves the old one alone; nothing is freed or copied here.
void* ReassignStatic(void* oldBlock, void* newBlock)
{
    (void)oldBlock;
    return newBlock;
}
