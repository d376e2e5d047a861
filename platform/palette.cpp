// Logical palettes and the system palette of the 8-bit display.
//
// How a realization maps a logical palette (the display's rules, written
// down where the platform leaves them open):
// - A foreground realization (a window's context, palette selected with
//   forceBackground FALSE) first frees every slot that is not static, then
//   maps the entries in order; a background one (forceBackground TRUE, a
//   memory context, or a realization made while WM_PALETTECHANGED is being
//   sent, as the windows answering it are not the foreground) keeps the
//   slots other palettes hold and uses only the free ones.
// - PC_EXPLICIT: the entry's low word is a system index; no slot is taken.
// - PC_NOCOLLAPSE and PC_RESERVED: a free slot of its own (the lowest).
// - Any other entry shares a slot that already holds its exact colour (a
//   static colour, or one mapped earlier), else takes the lowest free slot.
// - With no free slot left, an entry takes the nearest colour among the
//   slots in use.
// WM_QUERYNEWPALETTE goes to a top-level window each time it becomes the
// active one (USER says when), on the palette display only.
// RealizePalette returns the number of entries mapped: every entry when the
// palette had no mapping (never realized, or UnrealizeObject since), else
// the entries whose system index or slot colour changed, so realizing the
// same palette again without change returns 0. A foreground realization
// that changed the system palette sends WM_PALETTECHANGED to every top-level
// window, first parameter the realizing window.
#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/faults.h"
#include "platform/user.h"

namespace win::gdi {

// --- Nearest colour ---------------------------------------------------------------------------------

void NearestColour::Reset(const PALETTEENTRY* entries, int count) {
  colours_.clear();
  tables_.clear();
  candidates_.clear();
  cells_.assign(32768, 0);
  for (int i = 0; i < count; ++i) {
    const PALETTEENTRY& e = entries[i];
    bool seen = false;
    for (const Colour& c : colours_) {
      if (c.r == e.peRed && c.g == e.peGreen && c.b == e.peBlue) {
        seen = true;  // an equal colour of lower index always wins
        break;
      }
    }
    if (!seen) colours_.push_back(Colour{e.peRed, e.peGreen, e.peBlue, i});
  }
}

namespace {

int Gap(int v, int lo, int hi) { return v < lo ? lo - v : v > hi ? v - hi : 0; }
int Far(int v, int lo, int hi) { return std::max(v - lo, hi - v); }

}  // namespace

int NearestColour::Search(const uint16_t* positions, size_t count, int r, int g, int b) const {
  long best = -1;
  int found = 0;
  for (size_t i = 0; i < count; ++i) {
    const Colour& c = colours_[positions[i]];
    long d = long(c.r - r) * (c.r - r) + long(c.g - g) * (c.g - g) + long(c.b - b) * (c.b - b);
    if (best < 0 || d < best) best = d, found = c.index;
  }
  return found;
}

uint32_t NearestColour::BuildCell(uint32_t cellIndex) {
  int r0 = int((cellIndex >> 10) & 31) * 8, g0 = int((cellIndex >> 5) & 31) * 8, b0 = int(cellIndex & 31) * 8;
  // Every colour of the cell is within `bound` of some entry; an entry that
  // is farther than that from the whole cell is never the nearest.
  long bound = -1;
  for (const Colour& c : colours_) {
    int fr = Far(c.r, r0, r0 + 7), fg = Far(c.g, g0, g0 + 7), fb = Far(c.b, b0, b0 + 7);
    long d = long(fr) * fr + long(fg) * fg + long(fb) * fb;
    if (bound < 0 || d < bound) bound = d;
  }
  scratch_.clear();
  for (size_t k = 0; k < colours_.size(); ++k) {
    const Colour& c = colours_[k];
    int gr = Gap(c.r, r0, r0 + 7), gg = Gap(c.g, g0, g0 + 7), gb = Gap(c.b, b0, b0 + 7);
    if (long(gr) * gr + long(gg) * gg + long(gb) * gb <= bound) scratch_.push_back(uint16_t(k));
  }
  uint32_t cell;
  if (scratch_.size() == 1) {
    cell = kUnique | uint32_t(colours_[scratch_[0]].index);
  } else if (colours_.back().index <= 255) {
    size_t offset = tables_.size();
    tables_.resize(offset + 512);
    for (int dr = 0; dr < 8; ++dr) {
      for (int dg = 0; dg < 8; ++dg) {
        for (int db = 0; db < 8; ++db) {
          tables_[offset + size_t(dr << 6 | dg << 3 | db)] =
              uint8_t(Search(scratch_.data(), scratch_.size(), r0 + dr, g0 + dg, b0 + db));
        }
      }
    }
    cell = kTable | uint32_t(offset);
  } else {
    if (candidates_.size() + scratch_.size() + 1 > kOffset) return 0;  // full: not kept
    size_t offset = candidates_.size();
    candidates_.push_back(uint16_t(scratch_.size()));
    candidates_.insert(candidates_.end(), scratch_.begin(), scratch_.end());
    cell = kList | uint32_t(offset);
  }
  cells_[cellIndex] = cell;
  return cell;
}

int NearestColour::FindSlow(uint8_t r, uint8_t g, uint8_t b) {
  if (colours_.empty()) return 0;
  uint32_t index = CellOf(r, g, b);
  uint32_t cell = cells_[index];
  if (cell == 0) cell = BuildCell(index);
  if (cell & kUnique) return int(cell & 0xFFFF);
  if (cell & kTable) return tables_[(cell & kOffset) + InCell(r, g, b)];
  if (cell & kList) {
    size_t offset = cell & kOffset;
    return Search(candidates_.data() + offset + 1, candidates_[offset], r, g, b);
  }
  // Not kept: search every colour.
  scratch_.clear();
  for (size_t k = 0; k < colours_.size(); ++k) scratch_.push_back(uint16_t(k));
  return Search(scratch_.data(), scratch_.size(), r, g, b);
}

NearestColour& Nearest(Palette& palette) {
  if (!palette.nearestReady) {
    palette.nearest.Reset(palette.entries.data(), int(palette.entries.size()));
    palette.nearestReady = true;
  }
  return palette.nearest;
}

// --- Mapping into the system palette ----------------------------------------------------------------

namespace {

long Distance(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  long dr = long(a.peRed) - b.peRed, dg = long(a.peGreen) - b.peGreen, db = long(a.peBlue) - b.peBlue;
  return dr * dr + dg * dg + db * db;
}

bool SameColour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

uint8_t ExplicitIndex(const PALETTEENTRY& e) { return e.peRed; }  // the low byte of the low word

int NearestSlot(const PALETTEENTRY& colour, bool usedOnly) {
  State& s = S();
  long best = -1;
  int found = 0;
  for (int slot = 0; slot < 256; ++slot) {
    if (usedOnly && !s.slotUsed[slot]) continue;
    long d = Distance(colour, s.system[slot]);
    if (best < 0 || d < best) best = d, found = slot;
  }
  return found;
}

void Broadcast(HWND realizing) {
  std::vector<HWND> windows = internal::TopLevelWindows();
  ++S().broadcastDepth;
  for (HWND w : windows) {
    if (internal::WindowExists(w)) SendMessageA(w, WM_PALETTECHANGED, WPARAM(reinterpret_cast<uintptr_t>(realizing)), 0);
  }
  if (S().broadcastDepth > 0) --S().broadcastDepth;
}

}  // namespace

Palette& DrawingPalette(HDC__& dc) {
  Palette& p = dc.palette != nullptr ? *dc.palette : *S().defaultPalette;
  EnsureMapping(p);
  return p;
}

void EnsureMapping(Palette& p) {
  State& s = S();
  if (s.bitsPerPixel != 8) return;
  if (p.mapping == Palette::Mapping::Realized) return;  // kept, even when the system palette moved on
  if (p.mapping == Palette::Mapping::Passive && p.epoch == s.epoch) return;
  p.systemIndex.resize(p.entries.size());
  for (size_t i = 0; i < p.entries.size(); ++i) {
    const PALETTEENTRY& e = p.entries[i];
    p.systemIndex[i] = (e.peFlags & PC_EXPLICIT) ? ExplicitIndex(e) : uint8_t(NearestSlot(e, false));
  }
  p.mapping = Palette::Mapping::Passive;
  p.epoch = s.epoch;
}

uint32_t DevicePixel(HDC__& dc, COLORREF colour) {
  State& s = S();
  if ((colour >> 24) == 0x01) {  // PALETTEINDEX: an entry of the context's palette
    Palette& p = DrawingPalette(dc);
    size_t i = colour & 0xFFFF;
    if (i >= p.entries.size()) i = 0;
    if (s.bitsPerPixel == 8) return p.systemIndex[i];
    const PALETTEENTRY& e = p.entries[i];
    return s.bitsPerPixel == 16 ? Pack565(e.peRed, e.peGreen, e.peBlue) : PackXrgb(e.peRed, e.peGreen, e.peBlue);
  }
  uint8_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  if (s.bitsPerPixel == 8) {
    Palette& p = DrawingPalette(dc);
    return p.systemIndex[Nearest(p).Find(r, g, b)];
  }
  return s.bitsPerPixel == 16 ? Pack565(r, g, b) : PackXrgb(r, g, b);
}

}  // namespace win::gdi

namespace win {

using namespace win::gdi;

HPALETTE CreatePalette(const LOGPALETTE* logical) {
  if (logical == nullptr || logical->palVersion != 0x300 || logical->palNumEntries == 0) return nullptr;
  if (faults::ShouldFail(faults::Kind::CreatePalette)) return nullptr;
  auto p = std::make_unique<Palette>();
  p->entries.resize(logical->palNumEntries);
  const PALETTEENTRY* first = logical->palPalEntry;
  std::memcpy(p->entries.data(), first, p->entries.size() * sizeof(PALETTEENTRY));
  Palette* raw = p.get();
  S().palettes.emplace(raw, std::move(p));
  return raw;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
  HDC__* dc = FindDC(hdc);
  Palette* p = FindPalette(palette);
  if (dc == nullptr || p == nullptr) return nullptr;
  Palette* previous = dc->palette != nullptr ? dc->palette : S().defaultPalette;
  dc->palette = p;
  dc->forceBackground = forceBackground != FALSE;
  return previous;
}

UINT RealizePalette(HDC hdc) {
  HDC__* dc = FindDC(hdc);
  State& s = S();
  if (dc == nullptr || s.bitsPerPixel != 8) return 0;
  Palette& p = dc->palette != nullptr ? *dc->palette : *s.defaultPalette;
  HWND realizing = dc->kind == DcKind::Window ? dc->hwnd : nullptr;
  bool foreground = realizing != nullptr && !dc->forceBackground && s.broadcastDepth == 0;
  bool realized = p.mapping == Palette::Mapping::Realized;
  if (realized && p.epoch == s.epoch && (!foreground || s.foregroundOwner == &p)) return 0;

  std::vector<uint8_t> old = p.systemIndex;
  PALETTEENTRY before[256];
  std::memcpy(before, s.system, sizeof before);
  if (foreground) {
    for (int slot = 0; slot < 256; ++slot) {
      if (!IsStaticSlot(slot)) s.slotUsed[slot] = false;
    }
  }
  size_t n = p.entries.size();
  p.systemIndex.resize(n);
  int nextFree = 0;
  for (size_t i = 0; i < n; ++i) {
    const PALETTEENTRY& e = p.entries[i];
    if (e.peFlags & PC_EXPLICIT) {
      p.systemIndex[i] = ExplicitIndex(e);
      continue;
    }
    int slot = -1;
    if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED))) {
      for (int k = 0; k < 256; ++k) {
        if (s.slotUsed[k] && SameColour(s.system[k], e)) {
          slot = k;
          break;
        }
      }
    }
    if (slot < 0) {
      while (nextFree < 256 && s.slotUsed[nextFree]) ++nextFree;
      if (nextFree < 256) {
        slot = nextFree;
        s.slotUsed[slot] = true;
        s.system[slot] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
      } else {
        slot = NearestSlot(e, true);
      }
    }
    p.systemIndex[i] = uint8_t(slot);
  }

  bool changed = std::memcmp(before, s.system, sizeof before) != 0;
  if (changed) ++s.epoch;
  p.mapping = Palette::Mapping::Realized;
  p.epoch = s.epoch;
  p.realizedForeground = foreground;
  if (foreground) s.foregroundOwner = &p;

  UINT count = 0;
  if (!realized || old.size() != n) {
    count = UINT(n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      uint8_t slot = p.systemIndex[i];
      if (old[i] != slot || !SameColour(before[slot], s.system[slot])) ++count;
    }
  }
  if (changed) {
    AllWindowsRecoloured();
    if (foreground) Broadcast(realizing);
  }
  return count;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  Palette* p = FindPalette(palette);
  if (p == nullptr) return 0;
  size_t n = p->entries.size();
  if (entries == nullptr) return UINT(n);
  if (start >= n) return 0;
  size_t k = std::min<size_t>(count, n - start);
  std::memcpy(entries, p->entries.data() + start, k * sizeof(PALETTEENTRY));
  return UINT(k);
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (FindDC(hdc) == nullptr || S().bitsPerPixel != 8) return 0;
  if (entries == nullptr) return 256;
  if (start >= 256) return 0;
  UINT k = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < k; ++i) {
    entries[i] = S().system[start + i];
    entries[i].peFlags = 0;
  }
  return k;
}

UINT SetSystemPaletteUse(HDC hdc, UINT use) {
  State& s = S();
  if (FindDC(hdc) == nullptr || s.bitsPerPixel != 8) return SYSPAL_ERROR;
  if (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC) return SYSPAL_ERROR;
  UINT previous = s.paletteUse;
  if (use == previous) return previous;
  s.paletteUse = use;
  if (use == SYSPAL_NOSTATIC) {
    // The 18 static colours between black and white stay on screen until a
    // realization takes their slots.
    for (int slot = 1; slot < 255; ++slot) {
      if (slot < 10 || slot >= 246) s.slotUsed[slot] = false;
    }
    return previous;
  }
  bool changed = false;
  for (int i = 0; i < 20; ++i) {
    int slot = StaticSlot(i);
    if (!SameColour(s.system[slot], kStaticColours[i])) changed = true;
    s.system[slot] = kStaticColours[i];
    s.slotUsed[slot] = true;
  }
  if (changed) {
    ++s.epoch;
    AllWindowsRecoloured();
  }
  return previous;
}

HGDIOBJ GetDefaultPalette() { return S().defaultPalette; }

void internal::OnWindowActivated(HWND hwnd) {
  State& s = S();
  if (s.bitsPerPixel != 8 || hwnd == s.activeWindow || !internal::WindowExists(hwnd)) return;
  s.activeWindow = hwnd;
  SendMessageA(hwnd, WM_QUERYNEWPALETTE, 0, 0);
}

}  // namespace win
