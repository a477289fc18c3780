; Tallix BASIC: the numeric functions (square root, logarithm, exponential,
; trigonometry, power, random numbers) on the single-precision accumulator.
