#pragma once
// An engine with its interpreter that trusts a publisher key made for the test, and a way to load a
// module the way the patch flow does: its signed metadata first, then its text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/interpreter/Interpreter.h"
#include "engine/interpreter/ModuleMetadata.h"
#include "engine/interpreter/Sandbox.h"
#include "engine/interpreter/ScriptError.h"
#include "tests/engine/interpreter/ScratchPublisher.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::interpreter::testing {

class InterpreterFixture : public ::testing::Test {
public:
    InterpreterFixture() : engine_(std::make_unique<Engine>(gctest::TestEngineOptions(dir_.Path())))
    {
        publisher_.Trust();
    }

    Interpreter& Scripts() { return Interpreter::Get(); }

    // Signed by the trusted publisher.
    std::string MetadataFor(const std::string& module, const std::string& text) const
    {
        return publisher_.Sign(ModuleMetadata::Describe("test", {{module, text}}, Interpreter::HostApi()).Serialize());
    }

    const ModuleInfo& Load(const std::string& module, const std::string& text)
    {
        EXPECT_EQ(Scripts().LoadMetadata(MetadataFor(module, text), MetadataMode::SuperSet), MetadataResult::OK);
        return Scripts().LoadModule(module, text);
    }

    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(0.1f);
    }

    int Logged(const std::string& text) const
    {
        int count = 0;
        for (const auto& entry : log_.entries)
            count += entry.type == LogType::Log && entry.condition == text;
        return count;
    }

    // Info messages that hold `part`.
    int LoggedContaining(const std::string& part) const
    {
        int count = 0;
        for (const auto& entry : log_.entries)
            count += entry.type == LogType::Log && entry.condition.find(part) != std::string::npos;
        return count;
    }

    std::vector<gctest::LogEntry> Exceptions() const { return log_.OfType(LogType::Exception); }

    gctest::TempDir dir_;
    ScratchPublisher publisher_;
    std::unique_ptr<Engine> engine_;
    gctest::LogRecorder log_;
};

} // namespace engine::interpreter::testing
