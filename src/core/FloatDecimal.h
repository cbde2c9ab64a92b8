// Widens a float to the double of its shortest decimal form, so it prints the way it reads.
#pragma once

/// The double nearest to the shortest decimal text that reads back as `value` (0.1f gives 0.1).
/// Narrowing the result to float always gives `value` again; NaN and infinities pass through.
double FloatAsDecimalDouble(float value);
