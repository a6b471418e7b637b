// Loaded into the program by the exit tests (LD_PRELOAD): the name server never answers for one
// name, as a name server on a dead network does until its time limit. A look-up of
// KESTROVA_UNANSWERED_NAME waits for a few seconds, then fails; any other name resolves as usual.
// The file KESTROVA_UNANSWERED_MARK is made once such a look-up has begun, so that a test knows
// the program is waiting for it.

#include <netdb.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Longer than any step of a test, short enough that the process ends soon after its close (the
// resolver's threads are waited for as the process ends).
constexpr unsigned unansweredSeconds = 3;

using GetAddrInfo = int (*)(const char *, const char *, const addrinfo *, addrinfo **);

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **res)
{
    static const auto resolve = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const char *unanswered = std::getenv("KESTROVA_UNANSWERED_NAME");
    if (node && unanswered && std::strcmp(node, unanswered) == 0) {
        if (const char *mark = std::getenv("KESTROVA_UNANSWERED_MARK")) {
            const int file = ::open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            if (file >= 0)
                ::close(file);
        }
        ::sleep(unansweredSeconds);
        return EAI_AGAIN;
    }
    return resolve(node, service, hints, res);
}
