#include "jsonduplicates.h"

#include <QString>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace JsonDuplicates {

namespace {

// Qt refuses deeper documents; so does this scan, which leaves them to Qt.
constexpr int kMaxDepth = 1024;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The key as Qt stores it: escapes resolved, then UTF-8 ("\u0061" is "a").
std::string canonicalKey(const char *raw, int size)
{
    bool escaped = false;
    for (int i = 0; i < size && !escaped; ++i)
        escaped = raw[i] == '\\';
    if (!escaped)
        return std::string(raw, size);

    QString key;
    int run = 0;
    for (int i = 0; i < size;) {
        if (raw[i] != '\\') {
            ++i;
            continue;
        }
        key += QString::fromUtf8(raw + run, i - run);
        if (i + 1 >= size)
            return std::string(raw, size); // not JSON: Qt refuses it
        const char e = raw[i + 1];
        i += 2;
        switch (e) {
        case 'b': key += QLatin1Char('\b'); break;
        case 'f': key += QLatin1Char('\f'); break;
        case 'n': key += QLatin1Char('\n'); break;
        case 'r': key += QLatin1Char('\r'); break;
        case 't': key += QLatin1Char('\t'); break;
        case 'u': {
            if (i + 4 > size)
                return std::string(raw, size);
            int unit = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = hexDigit(raw[i + k]);
                if (d < 0)
                    return std::string(raw, size);
                unit = unit * 16 + d;
            }
            key += QChar(ushort(unit));
            i += 4;
            break;
        }
        default:
            key += QLatin1Char(e);
            break;
        }
        run = i;
    }
    key += QString::fromUtf8(raw + run, size - run);
    const QByteArray utf8 = key.toUtf8();
    return std::string(utf8.constData(), utf8.size());
}

struct Level
{
    bool object = false;
    bool expectKey = false;
    std::string key; // the key whose value comes next
    // Keys of this object that held an array or object; made on first need,
    // since most objects hold none.
    std::unique_ptr<std::unordered_set<std::string>> composites;
};

} // namespace

bool hasLeakingDuplicate(const QByteArray &json)
{
    const char *text = json.constData();
    const int size = json.size();
    std::vector<Level> levels;
    for (int i = 0; i < size; ++i) {
        switch (text[i]) {
        case '"': {
            const int start = ++i;
            while (i < size && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            if (i >= size)
                return false;
            if (levels.empty() || !levels.back().object || !levels.back().expectKey)
                break;
            Level &level = levels.back();
            level.expectKey = false;
            level.key = canonicalKey(text + start, i - start);
            // Qt's comparison of keys stops at a NUL, which makes its sort of
            // the members inconsistent: such keys leak even when they differ.
            if (level.key.find('\0') != std::string::npos)
                return true;
            if (level.composites && level.composites->count(level.key))
                return true;
            break;
        }
        case ',':
            if (!levels.empty() && levels.back().object)
                levels.back().expectKey = true;
            break;
        case '{':
        case '[': {
            if (!levels.empty() && levels.back().object) {
                Level &parent = levels.back();
                if (!parent.composites)
                    parent.composites = std::make_unique<std::unordered_set<std::string>>();
                parent.composites->insert(parent.key);
            }
            if (levels.size() >= kMaxDepth)
                return false;
            Level level;
            level.object = text[i] == '{';
            level.expectKey = level.object;
            levels.push_back(std::move(level));
            break;
        }
        case '}':
        case ']':
            if (levels.empty())
                return false;
            levels.pop_back();
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace JsonDuplicates
