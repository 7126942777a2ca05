// GDI objects and device contexts: the registry behind the handles, stock
// objects, brushes, pens, selection and deletion, DC state and colour matching.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/gdi/internal.h"
#include "platform/seams.h"

namespace gdi {
namespace {

// Never destroyed: a program may still draw while static objects are torn down.
struct Registry {
    std::unordered_set<const GdiObject*> objects;  // stock ones included
    std::unordered_set<const DeviceContext*> dcs;
    // Raised by NewDC and RegisterObject and lowered by Free and FreeDC; MakeStock inserts stock
    // objects without raising it, so they are never counted.
    int live = 0;  // non-stock objects and DCs
    // Released DCs and their registry entries, kept for the next DCs: a DC taken
    // and released every frame costs no heap allocation after the first.
    static constexpr std::size_t kSpares = 8;
    std::vector<DeviceContext*> spareDCs;
    std::vector<decltype(dcs)::node_type> spareNodes;
    // Deleted fonts, brushes and pens and their registry entries, kept in the
    // same way for the objects made and deleted within each drawing call.
    static constexpr int kKinds = 3;  // Font, Brush, Pen
    std::vector<GdiObject*> spareObjects[kKinds];
    std::vector<decltype(objects)::node_type> spareObjectNodes;
    // Reserving here lets the spare lists grow to their limits without reallocating; Free relies
    // on this, since it uses the capacity of spareObjectNodes (kSpares * kKinds = 24) as that
    // list's limit.
    Registry() {
        spareDCs.reserve(kSpares);
        spareNodes.reserve(kSpares);
        for (auto& spares : spareObjects) spares.reserve(kSpares);
        spareObjectNodes.reserve(kSpares * kKinds);
    }
};
Registry& R() {
    // Made on first use and leaked on purpose, so calls made during static destruction still find
    // a registry.
    static Registry* registry = new Registry;
    return *registry;
}

// Takes the object out of the registry first, so IsLive is false for it from here on, then
// recycles or deletes it.
void Free(GdiObject* object) {
    Registry& r = R();
    auto node = r.objects.extract(object);
    if (!node.empty() && r.spareObjectNodes.size() < r.spareObjectNodes.capacity())
        r.spareObjectNodes.push_back(std::move(node));
    --r.live;
    // The realized font is released before the object is parked for reuse or deleted.
    if (object->kind == Kind::Font) Release(static_cast<FontObject*>(object)->realized);
    const int kind = int(object->kind);
    // Only kinds numbered below kKinds are recycled; any other kind, and any overflow past
    // kSpares, is deleted.
    if (kind < Registry::kKinds && r.spareObjects[kind].size() < Registry::kSpares)
        r.spareObjects[kind].push_back(object);
    else
        delete object;
}

// Takes one selection away from an object; an object whose deletion was
// deferred goes once no DC holds it.
void Deselect(GdiObject* object) {
    // Null, or an object with no selections, is left alone, so the count never goes below zero.
    if (!object || object->selections == 0) return;
    if (--object->selections == 0) {
        // selectedIn is cleared only when the last selection goes, not on each deselection.
        if (object->kind == Kind::Bitmap) static_cast<BitmapObject*>(object)->selectedIn = nullptr;
        // deletePending is set by DeleteObject while the object was selected; this is where that
        // deferred deletion happens.
        if (object->deletePending) Free(object);
    }
}

// The new object's count is raised before the previous one is deselected, so selecting the object
// already in the slot goes 1 to 2 to 1 rather than touching 0 and freeing it.
template <class T>
T* Select(T*& slot, T* object) {
    T* previous = slot;
    slot = object;
    ++object->selections;
    Deselect(previous);
    return previous;
}

// ---- stock objects ----
constexpr int kStockCount = 20;
// Indexed by the stock constants; indexes no stock object uses stay null, and GetStockObject
// returns null for them.
GdiObject* stock[kStockCount];

template <class T>
T* MakeStock(int index, T* object) {
    // The stock flag makes DeleteObject return TRUE without freeing, and NewDC may select these
    // objects into any number of DCs.
    object->stock = true;
    R().objects.insert(object);
    stock[index] = object;
    return object;
}

BrushObject* StockBrush(COLORREF colour, bool hollow) {
    auto* b = new BrushObject;
    b->colour = colour;
    b->hollow = hollow;
    return b;
}

PenObject* StockPen(COLORREF colour, bool hollow) {
    auto* p = new PenObject;
    p->colour = colour;
    p->hollow = hollow;
    return p;
}

// Not in stock[], so GetStockObject cannot return it; only CreateCompatibleDC selects it.
BitmapObject* defaultBitmap;  // the 1 x 1 bitmap of a fresh memory DC

void MakeStockObjects() {
    // The white brush stands for the whole set: once it exists every stock object does, so
    // repeated calls from NewDC and GetStockObject do nothing.
    if (stock[WHITE_BRUSH]) return;
    MakeStock(WHITE_BRUSH, StockBrush(RGB(255, 255, 255), false));
    MakeStock(LTGRAY_BRUSH, StockBrush(RGB(192, 192, 192), false));
    MakeStock(GRAY_BRUSH, StockBrush(RGB(128, 128, 128), false));
    MakeStock(DKGRAY_BRUSH, StockBrush(RGB(64, 64, 64), false));
    MakeStock(BLACK_BRUSH, StockBrush(RGB(0, 0, 0), false));
    MakeStock(NULL_BRUSH, StockBrush(0, true));
    MakeStock(WHITE_PEN, StockPen(RGB(255, 255, 255), false));
    MakeStock(BLACK_PEN, StockPen(RGB(0, 0, 0), false));
    MakeStock(NULL_PEN, StockPen(0, true));
    for (int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                      SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        auto* f = new FontObject;
        // stockIndex lets FontOf realize the font lazily through StockFont on first use.
        f->stockIndex = index;
        MakeStock(index, f);
    }
    defaultBitmap = new BitmapObject;
    defaultBitmap->stock = true;
    defaultBitmap->width = defaultBitmap->height = 1;
    defaultBitmap->pixels.assign(1, RGB(0, 0, 0));
    R().objects.insert(defaultBitmap);
}

DeviceContext* NewDC() {
    MakeStockObjects();
    Registry& r = R();
    DeviceContext* dc;
    // A recycled DC is reset to a default-constructed state before use, so no field survives from
    // its previous owner.
    if (!r.spareDCs.empty()) {
        dc = r.spareDCs.back();
        r.spareDCs.pop_back();
        *dc = DeviceContext{};
    } else {
        dc = new DeviceContext;
    }
    // Every new DC starts with the stock system font, white brush and black pen, each with its
    // selection count raised so FreeDC's deselection balances.
    dc->font = static_cast<FontObject*>(stock[SYSTEM_FONT]);
    dc->brush = static_cast<BrushObject*>(stock[WHITE_BRUSH]);
    dc->pen = static_cast<PenObject*>(stock[BLACK_PEN]);
    ++dc->font->selections;
    ++dc->brush->selections;
    ++dc->pen->selections;
    // Reusing an extracted node inserts the DC without allocating a new hash-set node.
    if (!r.spareNodes.empty()) {
        auto node = std::move(r.spareNodes.back());
        r.spareNodes.pop_back();
        node.value() = dc;
        r.dcs.insert(std::move(node));
    } else {
        r.dcs.insert(dc);
    }
    ++r.live;
    return dc;
}

void FreeDC(DeviceContext* dc) {
    Registry& r = R();
    auto node = r.dcs.extract(dc);
    // Deselection comes after the DC leaves the registry; a deselected object whose deletion was
    // deferred is freed here.
    if (!node.empty() && r.spareNodes.size() < Registry::kSpares) r.spareNodes.push_back(std::move(node));
    --r.live;
    Deselect(dc->font);
    Deselect(dc->brush);
    Deselect(dc->pen);
    // For a memory DC this also drops the default bitmap's count, or that of whatever bitmap it
    // held.
    Deselect(dc->bitmap);
    if (r.spareDCs.size() < Registry::kSpares)
        r.spareDCs.push_back(dc);
    else
        delete dc;
}

bool Refused(const char* call, const void* object) {
    // The HRESULT the seam reports is discarded; callers here only need the yes or no.
    HRESULT ignored;
    return seam::Refused(call, object, &ignored);
}

}  // namespace

// Membership in the registry is the only test: freed objects were extracted, so their handles read
// as dead.
bool IsLive(const GdiObject* object) { return object && R().objects.count(object) != 0; }
bool IsLiveDC(const DeviceContext* dc) { return dc && R().dcs.count(dc) != 0; }

void RegisterObject(GdiObject* object) {
    Registry& r = R();
    // Mirrors NewDC: a node left by Free is reused so registering costs no allocation.
    if (!r.spareObjectNodes.empty()) {
        auto node = std::move(r.spareObjectNodes.back());
        r.spareObjectNodes.pop_back();
        node.value() = object;
        r.objects.insert(std::move(node));
    } else {
        r.objects.insert(object);
    }
    ++r.live;
}

GdiObject* TakeSpare(Kind kind) {
    Registry& r = R();
    const int k = int(kind);
    // Returns the most recently parked object of that kind, with the field values Free left it
    // with, or null when none is spare or the kind is never recycled.
    if (k >= Registry::kKinds || r.spareObjects[k].empty()) return nullptr;
    GdiObject* object = r.spareObjects[k].back();
    r.spareObjects[k].pop_back();
    return object;
}

int LiveObjects() { return R().live; }

Realized* FontOf(DeviceContext* dc) {
    FontObject* font = dc->font;
    if (!font) return nullptr;
    // Only stock fonts are realized here; a non-stock font with no realized font gives null.
    if (!font->realized && font->stockIndex >= 0) font->realized = StockFont(font->stockIndex);
    return font->realized;
}

HDC CreateSurfaceDC(BYTE* bits, int pitch, int width, int height, const PALETTEENTRY* palette) {
    // A row needs at least width bytes, so pitch below width is refused; the palette pointer is
    // kept as given, not copied.
    if (!bits || width <= 0 || height <= 0 || pitch < width) return nullptr;
    DeviceContext* dc = NewDC();
    dc->bits = bits;
    dc->pitch = pitch;
    dc->width = width;
    dc->height = height;
    dc->palette = palette;
    return dc;
}

void DeleteSurfaceDC(HDC dc) {
    // Memory DCs are refused here; they go through DeleteDC.
    if (IsLiveDC(dc) && !dc->memory) FreeDC(dc);
}

// A linear scan of all 256 entries; for example, with entries 3 and 7 both at distance 5, entry 3
// wins because only a strictly smaller distance replaces the best, and an exact match (distance 0)
// stops the scan at once.
BYTE NearestIndex(const PALETTEENTRY* palette, COLORREF colour) {
    if (!palette) return 0;
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int best = 0x7FFFFFFF;
    int bestIndex = 0;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].peRed - r;
        const int dg = palette[i].peGreen - g;
        const int db = palette[i].peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) {  // strictly nearer: ties keep the lowest index
            best = d;
            bestIndex = i;
            if (d == 0) break;
        }
    }
    return BYTE(bestIndex);
}

void Canvas::Span(std::int64_t y, std::int64_t x0, std::int64_t x1, Ink ink) const {
    // Rows outside the canvas are dropped and columns are clipped to [0, width); 8-bit rows step
    // by pitch, 32-bit rows by width, and a canvas with neither buffer draws nothing.
    if (y < 0 || y >= height) return;
    x0 = std::max<std::int64_t>(x0, 0);
    x1 = std::min<std::int64_t>(x1, width);
    if (x0 >= x1) return;
    if (bits8)
        std::memset(bits8 + std::ptrdiff_t(y) * pitch + x0, ink.index, size_t(x1 - x0));
    else if (bits32)
        std::fill(bits32 + std::ptrdiff_t(y) * width + x0, bits32 + std::ptrdiff_t(y) * width + x1, ink.rgb);
}

Canvas CanvasOf(const DeviceContext* dc) {
    Canvas c;
    // A surface DC draws into its own bytes and palette; a memory DC draws into its bitmap,
    // indexed data taking precedence over 32-bit pixels; a memory DC whose bitmap has neither
    // leaves c as default-constructed.
    if (!dc->memory) {
        c.width = dc->width;
        c.height = dc->height;
        c.bits8 = dc->bits;
        c.pitch = dc->pitch;
        c.palette = dc->palette;
    } else if (dc->bitmap && !dc->bitmap->indexes.empty()) {
        // An indexed bitmap: colours map onto its own colour table.
        c.width = dc->bitmap->width;
        c.height = dc->bitmap->height;
        c.bits8 = dc->bitmap->indexes.data();
        // Bitmap rows are packed, so the row stride equals the width.
        c.pitch = c.width;
        c.palette = dc->bitmap->colourTable.data();
    } else if (dc->bitmap && !dc->bitmap->pixels.empty()) {
        c.width = dc->bitmap->width;
        c.height = dc->bitmap->height;
        c.bits32 = dc->bitmap->pixels.data();
        c.pitch = c.width;
    }
    return c;
}

}  // namespace gdi

using gdi::IsLive;
using gdi::IsLiveDC;

// ---- DC state -------------------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    // Recorded before any check, so invalid and refused calls are logged too.
    seam::Record("SetTextColor", dc, "0x%06x", colour);
    if (!IsLiveDC(dc) || gdi::Refused("SetTextColor", dc)) return CLR_INVALID;
    const COLORREF previous = dc->textColour;
    // The top byte is masked off so only the RGB value is stored; the previous colour is returned.
    dc->textColour = colour & 0x00FFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC dc) { return IsLiveDC(dc) ? dc->textColour : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    seam::Record("SetBkColor", dc, "0x%06x", colour);
    if (!IsLiveDC(dc) || gdi::Refused("SetBkColor", dc)) return CLR_INVALID;
    const COLORREF previous = dc->bkColour;
    dc->bkColour = colour & 0x00FFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    seam::Record("SetBkMode", dc, "%d", mode);
    // A mode other than TRANSPARENT or OPAQUE fails with 0 and leaves the DC unchanged.
    if (!IsLiveDC(dc) || (mode != TRANSPARENT && mode != OPAQUE) || gdi::Refused("SetBkMode", dc)) return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

// ---- objects ----------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    gdi::MakeStockObjects();
    return index >= 0 && index < gdi::kStockCount ? gdi::stock[index] : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    seam::Record("CreateSolidBrush", nullptr, "0x%06x", colour);
    if (gdi::Refused("CreateSolidBrush", nullptr)) return nullptr;
    auto* b = gdi::NewObject<BrushObject>();
    b->colour = colour & 0x00FFFFFF;
    return gdi::Register(b);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    seam::Record("CreatePen", nullptr, "%d, %d, 0x%06x", style, width, colour);
    if ((style != PS_SOLID && style != PS_NULL) || gdi::Refused("CreatePen", nullptr)) return nullptr;
    auto* p = gdi::NewObject<PenObject>();
    p->colour = colour & 0x00FFFFFF;
    p->hollow = style == PS_NULL;
    // Width 0 draws one pixel wide, as 1 does; wider pens are capped.
    p->width = std::clamp(width, 1, 1000);
    return gdi::Register(p);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    seam::Record("SelectObject", dc, "%p", static_cast<void*>(object));
    // An object awaiting deferred deletion cannot be selected again, so its count can only fall.
    if (!IsLiveDC(dc) || !IsLive(object) || object->deletePending) return nullptr;
    switch (object->kind) {
        case gdi::Kind::Font: return gdi::Select(dc->font, static_cast<FontObject*>(object));
        case gdi::Kind::Brush: return gdi::Select(dc->brush, static_cast<BrushObject*>(object));
        case gdi::Kind::Pen: return gdi::Select(dc->pen, static_cast<PenObject*>(object));
        case gdi::Kind::Bitmap: {
            // Only memory DCs take bitmaps, and a bitmap lives in one DC at a time.
            auto* bitmap = static_cast<BitmapObject*>(object);
            if (!dc->memory) return nullptr;
            // Reselecting the DC's own bitmap returns it and leaves every count unchanged.
            if (bitmap == dc->bitmap) return bitmap;
            // A bitmap already selected into another DC is refused.
            if (bitmap->selectedIn) return nullptr;
            bitmap->selectedIn = dc;
            // The outgoing bitmap is released from this DC here, even if Deselect leaves its count
            // above zero.
            if (dc->bitmap) dc->bitmap->selectedIn = nullptr;
            return gdi::Select(dc->bitmap, bitmap);
        }
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    seam::Record("DeleteObject", nullptr, "%p", static_cast<void*>(object));
    if (!IsLive(object) || object->deletePending) return FALSE;
    if (object->stock) return TRUE;  // stock objects are never freed
    // Returns TRUE at once; Deselect frees it when the last DC holding it lets go.
    if (object->selections > 0) {
        // Still selected into a DC: it goes when that DC lets go of it.
        object->deletePending = true;
        return TRUE;
    }
    gdi::Free(object);
    return TRUE;
}

// ---- memory DCs -------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    seam::Record("CreateCompatibleDC", dc, "%p", static_cast<void*>(dc));
    // A null dc is accepted; a non-null handle to a dead DC is refused.
    if ((dc && !IsLiveDC(dc)) || gdi::Refused("CreateCompatibleDC", dc)) return nullptr;
    DeviceContext* memory = gdi::NewDC();
    memory->memory = true;
    // selectedIn is not set for the default bitmap, so it can sit in any number of memory DCs at
    // once.
    memory->bitmap = gdi::defaultBitmap;
    ++gdi::defaultBitmap->selections;
    return memory;
}

BOOL DeleteDC(HDC dc) {
    seam::Record("DeleteDC", dc, "%p", static_cast<void*>(dc));
    // A surface's DC goes back through IDirectDrawSurface::ReleaseDC.
    if (!IsLiveDC(dc) || !dc->memory) return FALSE;
    gdi::FreeDC(dc);
    return TRUE;
}
