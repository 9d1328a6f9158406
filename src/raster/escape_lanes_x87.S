# Two orbits of z <- z^2 + c iterated side by side in the x87's eight registers.
#
# One orbit is a chain of dependent multiplies and adds that leaves the unit idle most of
# the time; a second, independent orbit fills those gaps. Both get exactly the operations
# of the plain loop in escape_count.cc, in the same order, each rounded to the 64-bit
# significand: squares, their sum tested against 4, the limit test, then
#   zr' = (zr*zr - zi*zi) + cr    and    zi' = (zi*zr + zi*zr) + ci.
# The kernel returns as soon as either orbit has escaped or reached its own limit, so that
# its caller can record that pixel and give the lane a new one, or test for a stop and let
# the orbit go on.
#
# korvane_escape_lanes(EscapeLanes* lanes /* rdi */)
#   lanes: zr[2] at 0 and 16, zi[2] at 32 and 48, cr[2] at 64 and 80, ci[2] at 96 and 112
#          (long doubles), n[2] at 128 and 132 (steps taken so far), limit[2] at 136 and 140.
#   returns 2 * lane + (1 if that lane reached its limit, 0 if it escaped); the lanes hold
#   both orbits' state on return.
#
# Register stack while looping: st0 zi1, st1 zr1, st2 zi0, st3 zr0, st4 4.0; at most
# three temporaries on top. c is read from memory each step with 80-bit loads (fadd has no
# 80-bit memory form).

    .intel_syntax noprefix
    .section .rodata
    .p2align 2
escape_limit:
    .float 4.0

    .text
    .p2align 4
    .globl korvane_escape_lanes
    .type korvane_escape_lanes, @function
korvane_escape_lanes:
    mov     eax, [rdi+128]              # n0
    mov     edx, [rdi+132]              # n1
    mov     r8d, [rdi+136]              # limit0
    mov     r9d, [rdi+140]              # limit1
    fld     dword ptr [rip+escape_limit]
    fld     tbyte ptr [rdi+0]           # zr0
    fld     tbyte ptr [rdi+32]          # zi0
    fld     tbyte ptr [rdi+16]          # zr1
    fld     tbyte ptr [rdi+48]          # zi1

    .p2align 4
.Lstep:
    # lane 0                             stack after the instruction
    fld     st(3)                       # zr0 | zi1 zr1 zi0 zr0 4
    fmul    st(0), st(0)                # a = zr0^2
    fld     st(3)                       # zi0 | a ...
    fmul    st(0), st(0)                # b = zi0^2 | a zi1 zr1 zi0 zr0 4
    fld     st(1)
    fadd    st(0), st(1)                # s = a + b | b a zi1 zr1 zi0 zr0 4
    fcomip  st(0), st(7)                # s >= 4: escaped; pops s
    jae     .Lescaped0
    cmp     eax, r8d
    jae     .Llimit0
    fsubp   st(1), st(0)                # a - b | zi1 zr1 zi0 zr0 4
    fld     tbyte ptr [rdi+64]
    faddp   st(1), st(0)                # zr0' = (a - b) + cr0
    fld     st(3)                       # zi0 | zr0' zi1 zr1 zi0 zr0 4
    fmul    st(0), st(5)                # p = zi0 * zr0
    fadd    st(0), st(0)                # p + p
    fld     tbyte ptr [rdi+96]
    faddp   st(1), st(0)                # zi0' = (p + p) + ci0 | zr0' zi1 zr1 zi0 zr0 4
    fstp    st(4)                       # zi0 := zi0' | zi1 zr1 zi0' zr0 4
    fstp    st(4)                       # zr0 := zr0' | zi1 zr1 zi0' zr0' 4
    add     eax, 1

    # lane 1
    fld     st(1)                       # zr1 | zi1 zr1 zi0 zr0 4
    fmul    st(0), st(0)                # a = zr1^2
    fld     st(1)                       # zi1 | a ...
    fmul    st(0), st(0)                # b = zi1^2
    fld     st(1)
    fadd    st(0), st(1)                # s = a + b | b a zi1 zr1 zi0 zr0 4
    fcomip  st(0), st(7)
    jae     .Lescaped1
    cmp     edx, r9d
    jae     .Llimit1
    fsubp   st(1), st(0)                # a - b | zi1 zr1 zi0 zr0 4
    fld     tbyte ptr [rdi+80]
    faddp   st(1), st(0)                # zr1' = (a - b) + cr1
    fld     st(1)                       # zi1 | zr1' zi1 zr1 zi0 zr0 4
    fmul    st(0), st(3)                # p = zi1 * zr1
    fadd    st(0), st(0)
    fld     tbyte ptr [rdi+112]
    faddp   st(1), st(0)                # zi1' | zr1' zi1 zr1 zi0 zr0 4
    fstp    st(2)                       # zr1' zi1' zr1 ...
    fstp    st(2)                       # zi1' zr1' zi0 zr0 4
    add     edx, 1
    jmp     .Lstep

.Lescaped0:
    mov     ecx, 0
    jmp     .Lstore
.Llimit0:
    mov     ecx, 1
    jmp     .Lstore
.Lescaped1:
    mov     ecx, 2
    jmp     .Lstore
.Llimit1:
    mov     ecx, 3
.Lstore:
    fstp    st(0)                       # drop b
    fstp    st(0)                       # drop a
    mov     [rdi+128], eax
    mov     [rdi+132], edx
    fstp    tbyte ptr [rdi+48]          # zi1
    fstp    tbyte ptr [rdi+16]          # zr1
    fstp    tbyte ptr [rdi+32]          # zi0
    fstp    tbyte ptr [rdi+0]           # zr0
    fstp    st(0)                       # drop 4.0: the stack is empty again
    mov     eax, ecx
    ret
    .size korvane_escape_lanes, .-korvane_escape_lanes

    .section .note.GNU-stack,"",@progbits
