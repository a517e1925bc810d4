// usage: bench_extract <archive.7z> <install folder> <sha256 of the archive, hex> [--update]
// Extracts the archive with the installer's extraction code, read from a memory mapping of the file
// as the installer reads its resource and checked against the digest as the installer checks its
// own, and prints the elapsed time and the process's peak memory: its peak working set, and the
// peak of its committed private memory (what the extraction allocates; the mapped archive is not
// private), sampled every 5 ms because Wine's process counters do not report private bytes.
// With --update it installs as the installer does, in a transaction with its clean-up, in three
// rounds of two: into the emptied folder, then over that installation (every file replaced and
// moved aside first, the rollback folder deleted at the end, on a thread of its own as the installer
// deletes it while it registers the client), and prints the median times and their ratio: until the
// installation is complete, and until the files it replaced are deleted too.

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ArchiveExtractor.h"
#include "DiskOutputer.h"
#include "InstallTransaction.h"
#include "SetupCleanup.h"
#include "UniqueResource.h"
#include "WorkerThread.h"

namespace {

size_t committedPrivateBytes()
{
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* address = nullptr; VirtualQuery(address, &info, sizeof info) == sizeof info;
         address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
    }
    return total;
}

// Samples the committed private memory until stopped and keeps the peak.
class CPrivateMemoryProbe final : public CWorkerThread {
public:
    ~CPrivateMemoryProbe() override { stop(); }
    size_t peak() const { return m_peak.load(); }

protected:
    void run() override
    {
        while (!stopRequested()) {
            const size_t now = committedPrivateBytes();
            if (now > m_peak.load())
                m_peak.store(now);
            Sleep(5);
        }
    }

private:
    std::atomic<size_t> m_peak{0};
};

double secondsSince(const LARGE_INTEGER& start)
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// One installation as the installer makes it: clean-up and extraction in a transaction, committed.
// Prints the seconds of its phases: clean-up, extraction, commit, and the deletion of the replaced
// files that goes on after it; *complete is the time until the commit, *removed until that deletion's end.
bool installOnce(const unsigned char* bytes, size_t size, const unsigned char* digest, const std::wstring& target,
                 double* complete, double* removed)
{
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    CInstallTransaction transaction(target);
    if (!transaction.begin())
        return false;
    cleanUpFile(target, &transaction);
    const double cleanUp = secondsSince(start);
    CDiskOutputer outputer(target, nullptr, nullptr);
    outputer.setTransaction(&transaction);
    if (!extractArchive(bytes, size, digest, outputer, nullptr)) {
        transaction.rollback();
        return false;
    }
    const double extracted = secondsSince(start);
    CRollbackRemoval removal;
    const bool committed = transaction.commit(&removal);
    *complete = secondsSince(start);
    const bool gone = removal.finish(120000);
    *removed = secondsSince(start);
    wprintf(L"  phases: clean-up %.3f s, extraction %.3f s, commit %.3f s, deletion of the replaced files %.3f s "
            L"after it\n",
            cleanUp, extracted - cleanUp, *complete - extracted, *removed - *complete);
    return committed && gone;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    unsigned char digest[kArchiveDigestSize] = {};
    const bool update = argc == 5 && std::wstring(argv[4]) == L"--update";
    if ((argc != 4 && !update) || wcslen(argv[3]) != 2 * kArchiveDigestSize) {
        fwprintf(stderr, L"usage: bench_extract <archive.7z> <install folder> <sha256 hex> [--update]\n");
        return 2;
    }
    for (size_t i = 0; i < kArchiveDigestSize; ++i)
        digest[i] = static_cast<unsigned char>(wcstoul(std::wstring(argv[3] + 2 * i, 2).c_str(), nullptr, 16));
    UniqueFileHandle file(CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size)) {
        fwprintf(stderr, L"cannot open %ls\n", argv[1]);
        return 1;
    }
    UniqueHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    const void* view = mapping ? MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
        fwprintf(stderr, L"cannot map %ls\n", argv[1]);
        return 1;
    }
    std::wstring target = argv[2];
    if (target.back() != L'\\')
        target += L'\\';

    if (update) {
        // Rounds of a fresh installation into the emptied folder and an update over it, so that
        // both meet the same caches; the medians count.
        const auto* bytes = static_cast<const unsigned char*>(view);
        std::vector<double> freshTimes, updateTimes, updateRemovedTimes;
        bool ok = true;
        for (int round = 0; round < 3 && ok; ++round) {
            std::error_code ignored;
            std::filesystem::remove_all(target, ignored);
            double complete = 0, removed = 0;
            ok = installOnce(bytes, static_cast<size_t>(size.QuadPart), digest, target, &complete, &removed);
            freshTimes.push_back(removed);
            ok = ok && installOnce(bytes, static_cast<size_t>(size.QuadPart), digest, target, &complete, &removed);
            updateTimes.push_back(complete);
            updateRemovedTimes.push_back(removed);
            wprintf(L"round %d: fresh seconds=%.3f update seconds=%.3f (replaced files deleted after %.3f)\n",
                    round + 1, freshTimes.back(), updateTimes.back(), updateRemovedTimes.back());
        }
        UnmapViewOfFile(view);
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        wprintf(L"fresh: ok=%d median seconds=%.3f\nupdate: ok=%d median seconds=%.3f until complete, %.3f until "
                L"the replaced files are deleted\nupdate ratio=%.3f\nupdate ratio with the replaced files deleted=%.3f\n",
                ok ? 1 : 0, median(freshTimes), ok ? 1 : 0, median(updateTimes), median(updateRemovedTimes),
                median(updateTimes) / median(freshTimes), median(updateRemovedTimes) / median(freshTimes));
        return ok ? 0 : 1;
    }

    const size_t privateBefore = committedPrivateBytes();
    CPrivateMemoryProbe probe;
    probe.start(0, false);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const bool ok = extractArchive(static_cast<const unsigned char*>(view), static_cast<size_t>(size.QuadPart), digest, target,
                                   nullptr, nullptr);
    QueryPerformanceCounter(&end);
    probe.stop();
    UnmapViewOfFile(view);

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    wprintf(L"ours: ok=%d seconds=%.3f peak_private_mb=%.1f private_before_mb=%.1f peak_working_set_mb=%.1f\n",
            ok ? 1 : 0, double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart),
            double(probe.peak()) / 1048576.0, double(privateBefore) / 1048576.0,
            double(memory.PeakWorkingSetSize) / 1048576.0);
    return ok ? 0 : 1;
}
