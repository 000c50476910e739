// Computes forever and never writes: a contestant that exceeds any limit.
int main() {
  volatile unsigned long counter = 0;
  for (;;) counter = counter + 1;
}
