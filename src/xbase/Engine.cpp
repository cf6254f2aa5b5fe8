#include "Engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdlib>
#include <system_error>

namespace xbase {

Engine::Engine() = default;

Engine::~Engine()
{
    closeAll();
    waitForReleases();
}

void Engine::releaseLater(std::vector<File> files)
{
    // The ones done by now are reaped; the others go on beside the new one, so that a small
    // table packed after a large one does not wait for the large one's blocks.
    std::erase_if(m_releasing, [](Release &r) {
        if (!r.done->load()) return false;
        r.thread.join();
        return true;
    });
    // Under the fault-injection tests' watcher everything happens in order on one thread.
    if (fileops::watched()) return;  // the files close here, as `files` goes
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread t([held = std::move(files), done]() mutable {
            held.clear();
            done->store(true);
        });
        m_releasing.push_back({std::move(t), std::move(done)});
    } catch (const std::system_error &) {
        // No thread to be had: they close here.
    }
}

void Engine::waitForReleases()
{
    for (Release &r : m_releasing) r.thread.join();
    m_releasing.clear();
}

int Engine::setErrorCode(int code)
{
    int old = m_errorCode;
    m_errorCode = code;
    if (code == 0) m_errorText.clear();
    return old;
}

int Engine::raise(int code, const std::string &text)
{
    m_errorCode = code;
    m_errorText = text;
    if (errorHook) errorHook(code, text);
    return code;
}

void Engine::exitNow()
{
    if (exitHook) {
        exitHook();
        return;
    }
    std::exit(1);
}

int Engine::endFlushGroup()
{
    if (m_flushGroups == 0 || --m_flushGroups > 0) return 0;
    int rc = 0;
    for (auto &t : m_tables) {
        const int r = t->settleFlushGroup();
        if (r < 0 && rc == 0) rc = r;
    }
    return rc;
}

Table *Engine::open(const std::string &name)
{
    auto table = std::make_unique<Table>(*this);
    if (!table->open(name)) return nullptr;
    m_tables.push_back(std::move(table));
    return m_tables.back().get();
}

int Engine::close(Table *table)
{
    auto it = std::find_if(m_tables.begin(), m_tables.end(),
                           [table](const auto &t) { return t.get() == table; });
    if (it == m_tables.end()) return raise(e4param, "closing a table that is not open");
    int rc = (*it)->close();
    m_tables.erase(it);
    return rc;
}

int Engine::closeAll()
{
    int rc = 0;
    for (auto &t : m_tables) {
        int r = t->close();
        if (r < 0 && rc == 0) rc = r;
    }
    m_tables.clear();
    return rc;
}

} // namespace xbase
