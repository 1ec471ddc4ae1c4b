#pragma once

#include <QByteArray>

// The catalogue of broken frames the fault injection sends now and then:
// text that is not JSON, JSON that is not an object, messages with missing
// keys, wrong types, huge numbers and tickets above 2^31.
class MalformedFrames
{
public:
    struct Frame
    {
        QByteArray payload;
        bool binary = false;
        // The frame stands in for the account's positions or orders; the real
        // ones are sent right after it so that the terminal recovers.
        bool replacesAccountState = false;
    };

    static int count();
    static Frame at(int index);
};
