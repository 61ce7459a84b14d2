#ifndef DRAWHOSTPAGE_H
#define DRAWHOSTPAGE_H

#include "devicepage.h"

class DrawPage;

namespace Ui {
class DrawHostPage;
}

// The "Draw" page: its form (the preview and the buttons) and the drawing
// import that works on it.
class DrawHostPage : public DevicePage
{
    Q_OBJECT
public:
    explicit DrawHostPage(QWidget *parent = nullptr);
    ~DrawHostPage() override;

    DrawPage *drawPage() const { return m_drawPage; }

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::DrawHostPage *ui;
    DrawPage *m_drawPage = nullptr;
};

#endif
