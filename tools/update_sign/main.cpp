// orvanta-sign: the maker's side of the signed program files. It makes the Ed25519 key pair
// (the public half is what a build embeds with -DORVANTA_UPDATE_PUBLIC_KEY), signs a program
// file before it goes on the update server, and checks a signature as the program will.
// Exit codes: 0 done (verify: the signature is valid), 1 failed or invalid (the reason on
// standard error), 2 bad arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "NewFiles.h"
#include "SigningKeys.h"
#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "update/UpdateSignature.h"

namespace {

using namespace updatesign;

using Arguments = std::vector<std::string>;

constexpr const char* Usage =
    "usage: orvanta-sign keygen PRIVATE.pem PUBLIC.pem\n"
    "       orvanta-sign sign PRIVATE.pem FILE SIGNATURE\n"
    "       orvanta-sign verify PUBLIC.pem FILE SIGNATURE\n"
    "keygen writes a new Ed25519 key pair (the private key readable by its owner only, neither\n"
    "file replaced when it exists); sign writes the 64-byte signature of FILE; verify exits 0\n"
    "when SIGNATURE is a valid signature of FILE, 1 when not.\n";

int KeyGen(const Arguments& aArguments) {
    const KeyPair keys = GenerateKeyPair();
    WriteNewFile(aArguments[0], keys.privatePem, S_IRUSR | S_IWUSR);
    try {
        WriteNewFile(aArguments[1], keys.publicPem, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    } catch (...) {
        // Half a pair is of no use, and would stop the next attempt.
        ::unlink(aArguments[0].c_str());
        throw;
    }
    return 0;
}

int Sign(const Arguments& aArguments) {
    const std::string signature =
        SignBytes(platform::ReadWholeFile(aArguments[0]), platform::ReadWholeFile(aArguments[1]));
    platform::ReplaceFileContents(aArguments[2], signature);
    return 0;
}

int Verify(const Arguments& aArguments) {
    // A signature file that is not there is a missing signature, as for the program.
    const std::string signature =
        platform::ReadWholeFileIfReadable(aArguments[2]).value_or(std::string());
    switch (update::VerifyFileSignature(aArguments[1], signature,
                                        platform::ReadWholeFile(aArguments[0]))) {
        case update::SignatureCheck::Valid:
            std::cout << aArguments[1] << ": valid signature\n";
            return 0;
        case update::SignatureCheck::Missing:
            std::cerr << "orvanta-sign: " << aArguments[1] << ": no signature\n";
            return 1;
        case update::SignatureCheck::Invalid:
            break;
    }
    std::cerr << "orvanta-sign: " << aArguments[1] << ": invalid signature\n";
    return 1;
}

struct Command {
    std::size_t argumentCount;
    std::function<int(const Arguments&)> run;
};

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"keygen", {2, KeyGen}}, {"sign", {3, Sign}}, {"verify", {3, Verify}}};
    return commands;
}

}  // namespace

int main(int argc, char* argv[]) {
    const Arguments words(argv + 1, argv + argc);
    const auto command = words.empty() ? Commands().end() : Commands().find(words[0]);
    if (command == Commands().end() || words.size() != command->second.argumentCount + 1) {
        std::cerr << Usage;
        return 2;
    }
    try {
        return command->second.run(Arguments(words.begin() + 1, words.end()));
    } catch (const std::exception& e) {
        std::cerr << "orvanta-sign: " << e.what() << '\n';
        return 1;
    }
}
