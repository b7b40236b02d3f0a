#include "calc/Parallel.h"

#include <thread>

namespace morrowen {

unsigned ThreadCountFor(int requested) {
    return requested > 0 ? static_cast<unsigned>(requested)
                         : std::max(1u, std::thread::hardware_concurrency());
}

namespace parallel_detail {

void RunWorkers(unsigned threads, const std::function<void()>& work,
                const std::function<void()>& consume, const std::function<void()>& stop) {
    // The workers wait at the gate until every thread that could be started exists.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool open = false;
    const auto worker = [&] {
        {
            std::unique_lock<std::mutex> lock(gateMutex);
            gate.wait(lock, [&open] { return open; });
        }
        work();
    };
    const auto openGate = [&] {
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gate.notify_all();
    };

    std::vector<std::thread> pool;
    pool.reserve(threads);
    try {
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back(worker);
        }
    } catch (const std::system_error& e) {
        // The system gives fewer threads than asked for: go on with those there are.
        if (pool.empty()) {
            throw NoWorkerThread(e);
        }
    } catch (...) {
        openGate();
        stop();
        for (std::thread& thread : pool) {
            thread.join();
        }
        throw;
    }
    openGate();
    try {
        consume();
    } catch (...) {
        stop();
        for (std::thread& thread : pool) {
            thread.join();
        }
        throw;
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
}

} // namespace parallel_detail

} // namespace morrowen
