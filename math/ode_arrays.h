#pragma once
// Vectors and matrices addressed from a lower to an upper index bound, the
// array convention of the ODE integrators (vectors 1..n, matrices
// 1..n x 1..n), and the fatal error routine of the integrators.
//
// Lower bounds must be 0 or more: the storage then covers 0..upper, so
// every address is inside the allocation. A failed allocation prints its
// "allocation failure ..." line on standard output and ends the program
// through NumericalError (exit code 1). OdeVector and OdeMatrix own such
// storage, so a program exit that unwinds through them leaks nothing.

// Writes the run-time error banner, `message` and the exit notice to the
// standard error stream and ends the program with exit code 1.
[[noreturn]] void NumericalError(const char* message);

// Doubles addressed lower..upper, all 0. Release with FreeDVector.
double* dvector(long lower, long upper);
void FreeDVector(double* vector, long lower);
// Doubles addressed m[i][j] for rows row_lower..row_upper and columns
// column_lower..column_upper: row references into one contiguous block, all
// 0. Release with FreeMatrix.
double** matrix(long row_lower, long row_upper, long column_lower, long column_upper);
void FreeMatrix(double** m, long row_lower, long column_lower);

// A vector addressed 1..n.
class OdeVector
{
public:
    explicit OdeVector(int n) : v_(dvector(1, n)) {}
    ~OdeVector() { FreeDVector(v_, 1); }
    OdeVector(const OdeVector&) = delete;
    OdeVector& operator=(const OdeVector&) = delete;
    double* get() { return v_; }
    double& operator[](int i) { return v_[i]; }

private:
    double* v_;
};

// A matrix addressed 1..n x 1..n.
class OdeMatrix
{
public:
    explicit OdeMatrix(int n) : m_(matrix(1, n, 1, n)) {}
    ~OdeMatrix() { FreeMatrix(m_, 1, 1); }
    OdeMatrix(const OdeMatrix&) = delete;
    OdeMatrix& operator=(const OdeMatrix&) = delete;
    double** get() { return m_; }
    double* operator[](int i) { return m_[i]; }

private:
    double** m_;
};
