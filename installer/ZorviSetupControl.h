#pragma once
// The setup controller: chooses the install model from the command line, runs the environment
// check, and turns what the tasks report into window messages (normal model) or into the process
// exit code (silent model: 0 done, -1 another installer runs, -3 invalid path, -4 the client runs
// from the install folder, -5 extraction failed).

#include <memory>
#include <string>

#include "SetupInterfaces.h"

class ZorviSetupCore;

class ZorviSetupControl final : public ISetupControl, public ISetupControlSink {
public:
    // Drives the windows through the given bridge, which it owns.
    explicit ZorviSetupControl(std::unique_ptr<ISetupUI> ui);
    ~ZorviSetupControl() override;  // waits for running tasks without limit
    ZorviSetupControl(const ZorviSetupControl&) = delete;
    ZorviSetupControl& operator=(const ZorviSetupControl&) = delete;

    // Reads the command line (the process's own when null) and starts the chosen model. In the
    // silent model all work, and the quit request with the exit code, happens before this returns.
    void startSetup(const wchar_t* commandLine = nullptr);

    // ISetupControl
    void setSetupPath(const std::wstring& path) override;
    void forceQuit() override;
    void startDecompress(bool async) override;
    void stopDecompress() override;
    void quitSetup() override;
    void runZorvi() override;
    void setAutoRun() override;
    void viewReleaseNote() override;
    void collectTenvale() override;
    void openHomePage() override;
    void createPelioShortcut() override;
    bool payloadUnpackedSize(uint64_t* total) override;

    // ISetupControlSink
    void onCheckResult(int result) override;
    void onZorviRunning() override;
    void onDecompressBegin() override;
    void onDecompressProgress(int index, int total) override;
    void onDecompressFinish(bool ok) override;

    bool silent() const { return m_silent; }
    const std::wstring& setupPath() const { return m_setupPath; }
    ZorviSetupCore& core() { return *m_core; }

    // Logs the code and posts WM_QUIT with it.
    static void quitApplication(int code);

    // After the message loop: waits for the tasks and the runtime-assembly thread (as
    // waitInstallCrt(2000) does) and for the deletion of what an update replaced (as
    // finishRollbackRemoval does), then logs the run's result line with exitCode and its meaning
    // (resultMeaning), so that it is the log's last line.
    void endRun(int exitCode);
    // One word for the result line: in the silent model what the exit code says; in the normal
    // model, whose exit code is always 0, whether this run installed the client.
    const wchar_t* resultMeaning(int exitCode) const;

private:
    std::unique_ptr<ISetupUI> m_ui;
    std::unique_ptr<ZorviSetupCore> m_core;
    std::wstring m_setupPath;
    bool m_silent = false;
    enum class Outcome { None, Installed, Failed };
    Outcome m_outcome = Outcome::None;  // written by the extraction, read after it has ended
};
