// Standard input for the questions of a command run without a window: whole lines only, and a
// wait for one that a termination request ends. Blocked signals do not interrupt a read, so
// without this a Ctrl-C at the password would wait for the Enter key.
#pragma once

#include <streambuf>
#include <string>

class InterruptibleInput final : public std::streambuf {
public:
    // Reads aInput; stops for good as soon as aStop is readable (TerminationRequests::Descriptor).
    InterruptibleInput(int aInput, int aStop) : fInput(aInput), fStop(aStop) {}

protected:
    int_type underflow() override;

private:
    bool ReadLine();
    bool WaitForInput();

    int fInput;
    int fStop;
    bool fStopped = false;
    std::string fLine;
};
