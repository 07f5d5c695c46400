#pragma once
// The entries of the sample book the program ships ("例子账簿"): a household's cash, salary card,
// credit card and a fixed deposit with eleven months of income, expenses, cash withdrawals and card
// repayments, entered through the business objects as a user would enter them. The months run up to
// today (the clock's), so that the book's last month is the current one: nothing is dated after
// today, and on the 10th of each month the salary card pays the credit card what was spent on it in
// the month before.

// Fills the open book in one write; false (with the failed step on stderr, and nothing kept) when an
// entry could not be saved.
bool MakeSampleEntries();
