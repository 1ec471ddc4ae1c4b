#include "jsonduplicates.h"

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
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

// One open object or array. Kept when closed, so that its buffers serve the
// next one at this depth: a history message opens tens of thousands.
struct Level
{
    bool object = false;
    bool expectKey = false;
    int current = -1; // the member whose value comes next
    // The object's keys so far, whether one of them held a list or object,
    // and whether it came more than once.
    struct Member
    {
        std::string key;
        bool composite = false;
        bool repeated = false;
    };
    std::vector<Member> members;
    // An index by key once the object grows past a few members.
    std::unordered_map<std::string, int> index;

    void open(bool isObject)
    {
        object = isObject;
        expectKey = isObject;
        current = -1;
        members.clear();
        index.clear();
    }

    int find(const std::string &key) const
    {
        if (!index.empty()) {
            const auto it = index.find(key);
            return it == index.end() ? -1 : it->second;
        }
        for (int i = 0; i < int(members.size()); ++i) {
            if (members[size_t(i)].key == key)
                return i;
        }
        return -1;
    }

    void add(std::string key)
    {
        members.push_back({std::move(key), false, false});
        if (!index.empty() || members.size() > kLinearMembers) {
            for (int i = int(index.size()); i < int(members.size()); ++i)
                index.emplace(members[size_t(i)].key, i);
        }
    }

    static constexpr std::size_t kLinearMembers = 16;
};

} // namespace

// Qt sorts an object's members without keeping the order of equal keys (in
// objects of more than 16 members), so which of two equal keys it drops is
// not known: a repeated key leaks if any of its values is a list or object.
bool hasLeakingDuplicate(const QByteArray &json)
{
    const char *text = json.constData();
    const int size = json.size();
    std::vector<Level> levels;
    int depth = 0; // levels[0, depth) are open
    for (int i = 0; i < size; ++i) {
        switch (text[i]) {
        case '"': {
            const int start = ++i;
            while (i < size && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            if (i >= size)
                return false;
            if (depth == 0 || !levels[size_t(depth - 1)].object || !levels[size_t(depth - 1)].expectKey)
                break;
            Level &level = levels[size_t(depth - 1)];
            level.expectKey = false;
            std::string key = canonicalKey(text + start, i - start);
            // Qt's comparison of keys stops at a NUL, which makes its sort of
            // the members inconsistent: such keys leak even when they differ.
            if (key.find('\0') != std::string::npos)
                return true;
            level.current = level.find(key);
            if (level.current >= 0) {
                Level::Member &member = level.members[size_t(level.current)];
                if (member.composite)
                    return true;
                member.repeated = true;
            } else {
                level.add(std::move(key));
                level.current = int(level.members.size()) - 1;
            }
            break;
        }
        case ',':
            if (depth > 0 && levels[size_t(depth - 1)].object)
                levels[size_t(depth - 1)].expectKey = true;
            break;
        case '{':
        case '[': {
            if (depth > 0) {
                Level &parent = levels[size_t(depth - 1)];
                if (parent.object && parent.current >= 0) {
                    Level::Member &member = parent.members[size_t(parent.current)];
                    if (member.repeated)
                        return true;
                    member.composite = true;
                }
            }
            if (depth >= kMaxDepth)
                return false;
            if (int(levels.size()) == depth)
                levels.emplace_back();
            levels[size_t(depth)].open(text[i] == '{');
            ++depth;
            break;
        }
        case '}':
        case ']':
            if (depth == 0)
                return false;
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace JsonDuplicates
