// Builds the pinyin-initials table of the client from the Unihan readings file.
//
//   bzcat /usr/share/unicode/Unihan_Readings.txt.bz2 | gen_pinyin [-o pinyin_table.inc]
//   gen_pinyin [-o pinyin_table.inc] Unihan_Readings.txt
//
// Input: the decompressed Unihan_Readings.txt (lines "U+4E00<TAB>kMandarin<TAB>yī").
// Output: a C++ fragment with one character per code point from U+3400 to U+9FFF (extension A
// and the unified ideographs, which hold every Chinese character of GBK): the upper-case first
// letter of the first kMandarin reading, or '-' where there is none.
//
// The first kMandarin value is the reading in most common use. A few characters are read
// otherwise here because names (what the PY columns are made from) use another reading much
// more often; see kNameReadings.
//
// The program checks what it read and fails (exit status 1, nothing written) on input that
// does not look like the Unihan readings, so that a missing or truncated file breaks the build
// instead of producing an empty table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kFirst = 0x3400;
constexpr unsigned kLast = 0x9FFF;

struct NameReading {
    unsigned codePoint;
    char initial;
    const char* why;
};

// Characters whose reading in names differs from their first kMandarin value.
constexpr NameReading kNameReadings[] = {
    {0x957F, 'C', "长 chang (长途, 长春, 长沙), not zhang"},
    {0x9577, 'C', "長 chang, as 长"},
    {0x66FE, 'Z', "曾 zeng, the surname, not ceng"},
    {0x7FDF, 'Z', "翟 zhai, the surname, not di"},
};

// Decodes the UTF-8 code point at the start of `s`; 0 on malformed input.
unsigned firstCodePoint(const std::string& s) {
    if (s.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return b0;
    int extra = 0;
    unsigned cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < static_cast<size_t>(extra) + 1)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

// The base letter of a pinyin letter (with or without tone mark), upper case; 0 if none.
char baseLetter(unsigned cp) {
    if (cp >= 'a' && cp <= 'z')
        return static_cast<char>(cp - 'a' + 'A');
    if (cp >= 'A' && cp <= 'Z')
        return static_cast<char>(cp);
    struct Accented {
        unsigned cp;
        char base;
    };
    static constexpr Accented table[] = {
        // a
        {0xE0, 'A'}, {0xE1, 'A'}, {0x101, 'A'}, {0x1CE, 'A'},
        // e, ê
        {0xE8, 'E'}, {0xE9, 'E'}, {0x113, 'E'}, {0x11B, 'E'}, {0xEA, 'E'}, {0x1EBF, 'E'}, {0x1EC1, 'E'},
        // i
        {0xEC, 'I'}, {0xED, 'I'}, {0x12B, 'I'}, {0x1D0, 'I'},
        // o
        {0xF2, 'O'}, {0xF3, 'O'}, {0x14D, 'O'}, {0x1D2, 'O'},
        // u, ü
        {0xF9, 'U'}, {0xFA, 'U'}, {0x16B, 'U'}, {0x1D4, 'U'},
        {0xFC, 'U'}, {0x1D6, 'U'}, {0x1D8, 'U'}, {0x1DA, 'U'}, {0x1DC, 'U'},
        // m, n (syllabic)
        {0x1E3F, 'M'}, {0x144, 'N'}, {0x148, 'N'}, {0x1F9, 'N'},
    };
    for (const auto& a : table)
        if (a.cp == cp)
            return a.base;
    return 0;
}

int fail(const std::string& what) {
    std::cerr << "gen_pinyin: " << what << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath;
    std::string inPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            outPath = argv[++i];
        else if (inPath.empty() && argv[i][0] != '-')
            inPath = argv[i];
        else
            return fail("usage: gen_pinyin [-o OUTPUT] [UNIHAN_READINGS_TXT]");
    }

    std::ifstream file;
    if (!inPath.empty()) {
        file.open(inPath);
        if (!file)
            return fail("cannot read " + inPath);
    }
    std::istream& in = inPath.empty() ? std::cin : file;

    std::vector<char> initials(kLast - kFirst + 1, '-');
    long readings = 0;
    long unified = 0;  // readings in U+4E00..U+9FA5, the ideographs every GBK table holds
    long lineNo = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.compare(0, 2, "U+") != 0)
            return fail("line " + std::to_string(lineNo) + ": not a Unihan record");
        if (line.compare(tab1 + 1, tab2 - tab1 - 1, "kMandarin") != 0)
            continue;
        char* end = nullptr;
        const unsigned long cp = std::strtoul(line.c_str() + 2, &end, 16);
        if (end != line.c_str() + tab1)
            return fail("line " + std::to_string(lineNo) + ": bad code point");
        if (cp < kFirst || cp > kLast)
            continue;
        const std::string value = line.substr(tab2 + 1);  // first reading comes first
        const char letter = baseLetter(firstCodePoint(value));
        if (letter == 0)
            return fail("line " + std::to_string(lineNo) + ": reading does not start with a letter");
        initials[cp - kFirst] = letter;
        ++readings;
        if (cp >= 0x4E00 && cp <= 0x9FA5)
            ++unified;
    }
    if (in.bad())
        return fail("read error");
    // Unicode 15 gives 20,892 of the 20,902 ideographs U+4E00..U+9FA5 a reading; far fewer
    // means the input is not the whole readings file.
    if (unified < 20000)
        return fail("only " + std::to_string(unified) + " readings of U+4E00..U+9FA5 found; "
                    "is this the decompressed Unihan_Readings.txt?");

    for (const auto& n : kNameReadings)
        initials[n.codePoint - kFirst] = n.initial;

    std::ostringstream out;
    out << "// Generated by gen_pinyin from Unihan_Readings.txt (field kMandarin); do not edit.\n"
        << "// " << readings << " characters with a reading.\n"
        << "static constexpr char32_t kPinyinTableFirst = 0x" << std::hex << std::uppercase << kFirst << ";\n"
        << "static constexpr char32_t kPinyinTableLast = 0x" << kLast << ";\n"
        << std::dec
        << "// Upper-case initial of code point kPinyinTableFirst + i, or '-' for none.\n"
        << "static const char kPinyinTable[] =\n";
    constexpr size_t perLine = 64;
    for (size_t i = 0; i < initials.size(); i += perLine) {
        out << "    \"" << std::string(initials.begin() + i, initials.begin() + std::min(i + perLine, initials.size()))
            << "\"";
        if (i + perLine >= initials.size())
            out << ";";
        out << "  // U+" << std::hex << std::uppercase << (kFirst + i) << std::dec << "\n";
    }

    const std::string text = out.str();
    if (outPath.empty()) {
        std::cout << text;
        return std::cout.good() ? 0 : fail("write error");
    }
    // Written beside the target and renamed, so a failed run never leaves half a table.
    const std::string tmp = outPath + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << text;
        if (!o.good())
            return fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), outPath.c_str()) != 0) {
        std::remove(tmp.c_str());
        return fail("cannot write " + outPath);
    }
    return 0;
}
