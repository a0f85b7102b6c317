/*
 * Maps ID3v1 genre numbers to names through a fixed table indexed by number, so the table's order
 * is the numbering: inserting or reordering an entry would rename every genre after it.
 */
#include "ripper/core/id3_genres.h"

namespace ripper {

namespace {
constexpr const char* kGenres[kId3GenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
    "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap",
    "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
    "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
    "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
    "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic",
    "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz",
    "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock"};
}  // namespace

// Both bounds are checked before indexing, so negative numbers and any number from kId3GenreCount
// up, such as 80 or 255, give "Unknown".
const char* Id3GenreName(int genre) {
  return genre >= 0 && genre < kId3GenreCount ? kGenres[genre] : "Unknown";
}

}  // namespace ripper
