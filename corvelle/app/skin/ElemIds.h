#pragma once
// Element ids as the world and the skin name them. Portable (fuzz target
// element_ids).

// 2 exact (without case), 1 the registered id ends in "." and the wanted id,
// 0 no match. Null counts as empty.
int MatchElementId(const char* registered, const char* wanted);
