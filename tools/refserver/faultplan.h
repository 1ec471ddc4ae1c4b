#pragma once

#include <QtGlobal>

// Faults the reference server injects, all off by default (0).
struct FaultPlan
{
    int dropAfterSeconds = 0;     // abort every connection this long after it opened
    int stallAfterSeconds = 0;    // then stop reading and writing: pings go unanswered, TCP stays open
    int answerDelayMs = 0;        // hold back every answer (not the ticks) this long
    int malformedEvery = 0;       // after every n-th frame to a connection, send a broken one
};
