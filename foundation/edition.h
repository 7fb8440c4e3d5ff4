// edition.h - which shop edition this translation unit is built for.
//
// The Polish (vesk) and the English (veske) shop are built from one source.
// Libraries whose behaviour differs by edition are compiled twice, the English
// copy with VELNORA_ENGLISH=1 (see cmake/velnora.cmake); code asks kEnglish
// rather than testing the macro, so both branches are always compiled.
#pragma once

namespace velnora {

#if defined(VELNORA_ENGLISH) && VELNORA_ENGLISH
inline constexpr bool kEnglish = true;
#else
inline constexpr bool kEnglish = false;
#endif

}  // namespace velnora
