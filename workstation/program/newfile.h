#ifndef NEWFILE_H
#define NEWFILE_H

#include <QDialog>

// Asks for the name of a new program.
class NewFile : public QDialog
{
    Q_OBJECT
public:
    explicit NewFile(QWidget *parent = nullptr);
    ~NewFile() override;

signals:
    void fileName(QString name);
};

#endif
