// Language names of DVD audio and sub-picture streams: the player's own table of ten
// languages by LCID, and for other languages a name source (the iso-codes Chinese names by
// default, replaceable for tests).
#pragma once

#include <functional>
#include <string>

// LCID of an ISO 639-1 code among the table's languages, else 0.
int DvdLanguageLcid(const std::string& iso639);

// The table's name of an LCID, or null.
const char* DvdLanguageName(int lcid);

inline constexpr const char* kUnknownLanguageName = "未知语言";

// Name of a language outside the table by its ISO 639-1 code; empty when unknown.
using LanguageNameSource = std::function<std::string(const std::string& iso639)>;

// The Chinese names of iso-codes (its JSON list and its zh_CN message catalogue).
LanguageNameSource IsoCodesChineseNames();

// The table first, then the source, else "未知语言".
std::string DvdLanguageText(const std::string& iso639, const LanguageNameSource& source);
