#pragma once

// The calculations' step of the bench: a five-year debt of 60 monthly installments brought up
// to date by the civil rule, its memory shown, timed.
namespace Bench {

int calculations();

} // namespace Bench
