#include "platform/stack_trace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>

namespace {

constexpr int maxFrames = 48;

// The program's own functions are not in its dynamic symbol table (the program is not linked with
// -rdynamic, which would slow every start), so dladdr cannot name them: their names are read once
// from the program file's full symbol table, on the first stack taken.
class ProgramSymbols final
{
public:
    ProgramSymbols()
    {
        m_file.setFileName(QStringLiteral("/proc/self/exe"));
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        const qint64 size = m_file.size();
        const uchar *image = m_file.map(0, size);
        if (!image || size < qint64(sizeof(Elf64_Ehdr)))
            return;
        const auto *header = reinterpret_cast<const Elf64_Ehdr *>(image);
        if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
            || header->e_shentsize != sizeof(Elf64_Shdr)
            || header->e_shoff + qint64(header->e_shnum) * sizeof(Elf64_Shdr) > quint64(size))
            return;
        m_isPositionIndependent = header->e_type == ET_DYN;
        const auto *sections = reinterpret_cast<const Elf64_Shdr *>(image + header->e_shoff);
        for (int i = 0; i < header->e_shnum; ++i) {
            const Elf64_Shdr &table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum)
                continue;
            const Elf64_Shdr &names = sections[table.sh_link];
            if (table.sh_offset + table.sh_size > quint64(size)
                || names.sh_offset + names.sh_size > quint64(size))
                return;
            const auto *symbols = reinterpret_cast<const Elf64_Sym *>(image + table.sh_offset);
            const auto *text = reinterpret_cast<const char *>(image + names.sh_offset);
            const size_t count = table.sh_size / sizeof(Elf64_Sym);
            for (size_t s = 0; s < count; ++s) {
                const Elf64_Sym &symbol = symbols[s];
                if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_value != 0 && symbol.st_size != 0
                    && symbol.st_name < names.sh_size)
                    m_functions.push_back({ symbol.st_value, symbol.st_size, text + symbol.st_name });
            }
        }
        std::sort(m_functions.begin(), m_functions.end(),
            [](const Function &a, const Function &b) { return a.start < b.start; });
    }

    // The mangled name of the program's function holding `address`; nullptr when none does.
    const char *nameAt(quintptr address, quintptr loadBase) const
    {
        const quintptr offset = m_isPositionIndependent ? address - loadBase : address;
        auto after = std::upper_bound(m_functions.begin(), m_functions.end(), offset,
            [](quintptr value, const Function &f) { return value < f.start; });
        if (after == m_functions.begin())
            return nullptr;
        const Function &candidate = *std::prev(after);
        return offset < candidate.start + candidate.size ? candidate.name : nullptr;
    }

private:
    struct Function
    {
        quintptr start;
        quintptr size;
        const char *name;
    };

    QFile m_file; // stays open: the names point into its mapping
    bool m_isPositionIndependent = false;
    std::vector<Function> m_functions;
};

const ProgramSymbols &programSymbols()
{
    static const ProgramSymbols symbols;
    return symbols;
}

// Where the program itself is loaded; it does not move, so it is looked up once.
quintptr programBase()
{
    static const quintptr base = [] {
        Dl_info self {};
        dladdr(reinterpret_cast<void *>(&programBase), &self);
        return reinterpret_cast<quintptr>(self.dli_fbase);
    }();
    return base;
}

QString demangled(const char *name)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

// Frames that may stand before the logger's own at the top of a stack (an interceptor of
// backtrace() in a sanitizer's runtime).
constexpr qsizetype maxLeadingForeignFrames = 2;

bool isLoggerFrame(const QString &function)
{
    return function.startsWith(QLatin1String("AppLogger::"))
        || function.startsWith(QLatin1String("StackTrace::"));
}

QString frameText(void *frame, bool isReturnAddress)
{
    // A return address points after its call; one byte back is still inside the calling function.
    const quintptr address = reinterpret_cast<quintptr>(frame) - (isReturnAddress ? 1 : 0);
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void *>(address), &info))
        return QStringLiteral("0x%1").arg(address, 0, 16);
    const QString module
        = info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() : QString();
    const quintptr base = reinterpret_cast<quintptr>(info.dli_fbase);
    const char *name = info.dli_sname;
    if (!name && base == programBase())
        name = programSymbols().nameAt(address, base);
    if (!name)
        return QStringLiteral("%1+0x%2").arg(module).arg(address - base, 0, 16);
    return QStringLiteral("%1 (%2)").arg(demangled(name), module);
}

} // namespace

QString StackTrace::current()
{
    void *frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.append(frameText(frames[i], i > 0));
    // The logger's own frames lead, unless a sanitizer's stand-in for backtrace() stands before them:
    // everything up to the end of the logger's first run is left out.
    qsizetype first = 0;
    while (first < texts.size() && first < maxLeadingForeignFrames && !isLoggerFrame(texts.at(first)))
        ++first;
    if (first == texts.size() || !isLoggerFrame(texts.at(first)))
        first = 0;
    while (first < texts.size() && isLoggerFrame(texts.at(first)))
        ++first;
    QStringList lines;
    for (qsizetype i = first; i < texts.size(); ++i)
        lines.append(QStringLiteral("#%1 %2").arg(lines.size()).arg(texts.at(i)));
    return lines.join(QLatin1Char('\n'));
}
