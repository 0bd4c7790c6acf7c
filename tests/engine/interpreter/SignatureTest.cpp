// Metadata runs nothing unless the one trusted publisher key verifies its signature.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>

#include "engine/interpreter/SignedMetadata.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"
#include "tests/engine/interpreter/InterpreterFixture.h"

namespace engine::interpreter::testing {
namespace {

using engine::json::Json;

// The path and text are both signed into the metadata and later passed to LoadModule, so they must
// be the same in both places.
const char* const kModule = "Assets/Gameplay/main.lua";
const char* const kText = "engine.Log('main ran')";

// What the client trusts in a row.
enum class Trust { Publisher, Nothing, Setting };

// One row alters at most two things: the key the client trusts and the envelope it receives. A row
// with Trust::Publisher keeps the key that the fixture set up, and its keySetting is null. An
// empty change function leaves the envelope as signed.
struct SignatureCase {
    const char* name;
    Trust trust;
    const char* keySetting; // Trust::Setting: the value of "module_signing_public_key"
    // Turns the envelope the publisher signed into what the client is given.
    std::function<void(Json& envelope, const ScratchPublisher& other)> change;
    MetadataResult expected;
    const char* warningPart;
};

// Test names say which row failed; the row itself prints as its name.
void PrintTo(const SignatureCase& row, std::ostream* out) { *out << row.name; }

// The key can come from the settings file or from the environment override, so a row that trusts
// nothing has to clear both.
class SignatureChecks : public InterpreterFixture, public ::testing::WithParamInterface<SignatureCase> {
public:
    // The repository's settings file would trust the demo key; a row that trusts nothing reads a
    // settings file without any key.
    void TrustNothing()
    {
        std::ofstream(dir_ / "deployment.json") << R"({"server_url": "127.0.0.1"})";
        // A failed ASSERT leaves only this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(DeploymentSettings::Load(dir_ / "deployment.json"));
        // With nullopt the variable is removed, so the lookup falls through to the file just
        // loaded.
        override_.emplace(PublisherKey::kSettingKey, std::nullopt);
    }

    // Puts the previous value back when destroyed. Members of a derived class go before those of
    // its base, so this override is undone before anything the fixture holds.
    std::optional<ScopedSetting> override_;
};

TEST_P(SignatureChecks, GiveTheirResultCodeAndAWarning)
{
    const SignatureCase& c = GetParam();
    if (c.trust == Trust::Nothing)
        TrustNothing();
    if (c.trust == Trust::Setting)
        override_.emplace(PublisherKey::kSettingKey, c.keySetting);
    // A second key pair that is never trusted here; the signedByAnotherKey row signs with it.
    ScratchPublisher other;
    Json envelope = engine::json::Parse(MetadataFor(kModule, kText));
    if (c.change)
        c.change(envelope, other);

    // Writing the envelope out again does not disturb the signature, because the signed metadata
    // is a string inside it and keeps its exact characters.
    EXPECT_EQ(MetadataResultName(Scripts().LoadMetadata(engine::json::WriteCompact(envelope), MetadataMode::SuperSet)),
        MetadataResultName(c.expected));
    if (c.expected == MetadataResult::OK) {
        // Accepted metadata is not enough by itself: the module has to load with that path and
        // text, and its log line proves that it ran.
        EXPECT_NO_THROW(Scripts().LoadModule(kModule, kText));
        EXPECT_EQ(Logged("main ran"), 1);
        return;
    }
    const auto warnings = log_.OfType(LogType::Warning);
    // Exactly one warning per refusal, naming the result code and the reason.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].condition.find(MetadataResultName(c.expected)), std::string::npos) << warnings[0].condition;
    EXPECT_NE(warnings[0].condition.find(c.warningPart), std::string::npos) << warnings[0].condition;
    // A rejected key value must not reach the log. The guard skips null, which find() cannot take,
    // and empty text, which find() would report in any message.
    if (c.keySetting && *c.keySetting) {
        EXPECT_EQ(warnings[0].condition.find(c.keySetting), std::string::npos) << "the setting's value was logged";
    }
    // After a refusal the same module must not load, even though its path and text are unchanged.
    EXPECT_THROW(Scripts().LoadModule(kModule, kText), ScriptError);
    EXPECT_EQ(Logged("main ran"), 0);
}

// The signature of the envelope with one bit of its first byte flipped.
void FlipSignatureBit(Json& envelope, const ScratchPublisher&)
{
    // The flip is made on the decoded bytes and not on the base64 text, so the result is again
    // well-formed base64 of the same length. The row therefore gets past the format checks and
    // fails in the verification itself.
    SignedMetadata signed_;
    std::string error;
    ASSERT_EQ(SignedMetadata::Parse(engine::json::WriteCompact(envelope), signed_, error), MetadataResult::OK);
    signed_.signature[0] = static_cast<char>(signed_.signature[0] ^ 1);
    envelope = engine::json::Parse(signed_.Serialize());
}

std::vector<SignatureCase> SignatureCases()
{
    const auto alterText = [](Json& envelope, const ScratchPublisher&) {
        std::string text = envelope["metadata"].get<std::string>();
        // Replaces six characters with six, quotes included, so the text remains valid JSON of the
        // same length and only the signature can reveal the change. If "test" were missing from
        // the metadata, replace() would throw std::out_of_range.
        text.replace(text.find("\"test\""), 6, "\"tost\"");
        envelope["metadata"] = text;
    };
    // Signs the unchanged text with the other key: the signature is correct, but not for the
    // trusted key.
    const auto otherSigner = [](Json& envelope, const ScratchPublisher& other) {
        envelope = engine::json::Parse(other.Sign(envelope["metadata"].get<std::string>()));
    };
    // Hands over the inner document without its envelope and marked as version 1, so there is no
    // signature to check.
    const auto unsignedDocument = [](Json& envelope, const ScratchPublisher&) {
        Json document = engine::json::Parse(envelope["metadata"].get<std::string>());
        document["version"] = 1;
        envelope = document;
    };
    // Builds a change function for a row. The value is captured by copy because the returned
    // lambda outlives this call.
    const auto signature = [](Json value) {
        return [value](Json& envelope, const ScratchPublisher&) { envelope["signature"] = value; };
    };
    // One byte less than the 64 of a signature. 63 bytes encode to 84 characters without padding,
    // so decoding succeeds and the length check has to refuse it.
    const std::string shortSignature = detail::EncodeBase64(std::string(63, 'x'));
    // Each expected message belongs to one stage of the check, so a row also shows how far its
    // input got. A null signature is reported like a missing one, while a number counts as not
    // base64. The text in keyNotBase64 has 43 characters, which is not a multiple of four.
    return {
        {"signedByThePublisher", Trust::Publisher, nullptr, nullptr, MetadataResult::OK, ""},
        {"alteredMetadataText", Trust::Publisher, nullptr, alterText, MetadataResult::SignatureInvalid,
            "does not verify"},
        {"alteredSignature", Trust::Publisher, nullptr, FlipSignatureBit, MetadataResult::SignatureInvalid,
            "does not verify"},
        {"signedByAnotherKey", Trust::Publisher, nullptr, otherSigner, MetadataResult::SignatureInvalid,
            "does not verify"},
        {"noSignature", Trust::Publisher, nullptr, [](Json& e, const ScratchPublisher&) { e.erase("signature"); },
            MetadataResult::SignatureInvalid, "no signature"},
        {"nullSignature", Trust::Publisher, nullptr, signature(nullptr), MetadataResult::SignatureInvalid,
            "no signature"},
        {"signatureNotBase64", Trust::Publisher, nullptr, signature("not base64!"), MetadataResult::SignatureInvalid,
            "not base64"},
        {"signatureTooShort", Trust::Publisher, nullptr, signature(shortSignature), MetadataResult::SignatureInvalid,
            "64-byte"},
        {"signatureNotText", Trust::Publisher, nullptr, signature(12), MetadataResult::SignatureInvalid, "not base64"},
        {"unsignedVersion1Document", Trust::Publisher, nullptr, unsignedDocument, MetadataResult::SignatureInvalid,
            "unsigned"},
        {"envelopeWithoutText", Trust::Publisher, nullptr,
            [](Json& e, const ScratchPublisher&) { e.erase("metadata"); }, MetadataResult::BadFormat, "\"metadata\""},
        {"envelopeOfALaterVersion", Trust::Publisher, nullptr,
            [](Json& e, const ScratchPublisher&) { e["version"] = 3; }, MetadataResult::UnsupportedVersion,
            "version 3"},
        {"noKeyConfigured", Trust::Nothing, nullptr, nullptr, MetadataResult::NoTrustedKey, "is not set"},
        {"keySettingEmpty", Trust::Setting, "", nullptr, MetadataResult::NoTrustedKey, "is not set"},
        {"keyOf16Bytes", Trust::Setting, "MDEyMzQ1Njc4OWFiY2RlZg==", nullptr, MetadataResult::NoTrustedKey,
            "16 bytes instead of 32"},
        {"keyNotBase64", Trust::Setting, "nQ58sEP44LhpzI6ZkVaqY5VTHlPG7d4QP6j6e4DL4UA", nullptr,
            MetadataResult::NoTrustedKey, "not base64"},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, SignatureChecks, ::testing::ValuesIn(SignatureCases()),
    [](const auto& row) { return std::string(row.param.name); });

using Signatures = InterpreterFixture;

TEST_F(Signatures, TheTrustedKeyIsReadOnEveryLoad)
{
    // Signed once by the fixture's publisher and loaded twice unchanged, so only the trusted key
    // can make the results differ.
    const std::string metadata = MetadataFor(kModule, kText);
    {
        ScratchPublisher other;
        // Overrides the trusted key until the end of this block, where the destructor restores the
        // earlier one. A key cached by the first load would make the second fail.
        other.Trust();
        EXPECT_EQ(Scripts().LoadMetadata(metadata, MetadataMode::SuperSet), MetadataResult::SignatureInvalid);
    }
    EXPECT_EQ(Scripts().LoadMetadata(metadata, MetadataMode::SuperSet), MetadataResult::OK);
}

// No bytes means that the decoder must refuse the text.
struct Base64Case {
    const char* text;
    std::optional<std::string> bytes;
};

TEST(Base64, OnlyCanonicalTextDecodes)
{
    // "YQ==" carries 12 bits, 011000 010000: the first eight are 'a' and the last four are zero.
    // "YR==" has 0001 in those last four, so a lenient decoder would also read 'a'; it is refused
    // to keep one text per byte string. The other refused rows have missing or misplaced padding,
    // whitespace, or a character from the URL alphabet.
    const std::vector<Base64Case> cases {
        {"", std::string()},
        {"YQ==", std::string("a")},
        {"YWI=", std::string("ab")},
        {"YWJj", std::string("abc")},
        {"YR==", std::nullopt}, // bits after the last byte
        {"YQ", std::nullopt},
        {"YQ=", std::nullopt},
        {"Y===", std::nullopt},
        {"YW Jj", std::nullopt},
        {"YWJj\n", std::nullopt},
        {"YW=j", std::nullopt},
        {"YWJ-", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detail::DecodeBase64(c.text), c.bytes);
        // Encoding must give back the same text, which holds only if accepted texts are canonical.
        if (c.bytes) {
            EXPECT_EQ(detail::EncodeBase64(*c.bytes), c.text);
        }
    }
}

} // namespace
} // namespace engine::interpreter::testing
