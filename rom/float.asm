; Tallix BASIC: single-precision arithmetic in the machine's 4-byte format
; (mantissa low, middle, high with the sign in bit 7 and the leading 1
; implied; exponent with bias 128, 0 meaning zero), with the accumulator at
; 0x7921-0x7924 and the second operand in BCDE.
