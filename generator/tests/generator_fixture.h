// A generator on a fake window, its events bound as the program binds them, and a scripted
// generator device to attach.
#pragma once

#include <memory>

#include "controls/fake_controls.h"
#include "generator/generator.h"
#include "link/fake_hid_device.h"
#include "link/link.h"

namespace vantrel {

// Built without a device: the constructor binds the fake controls to the generator's handlers,
// then calls FormCreate, and a test that wants traffic calls attach() afterwards. The callbacks
// hold this, so they are good only while the fixture stays where it was built.
class GeneratorFixture {
  public:
    explicit GeneratorFixture(char separator = ',')
        : window(separator),
          generator(link, GeneratorControls::of(window.controls(), window.services())) {
        for (FakeComboBox* box : {&window.QXGenerator_OUT1Type, &window.QXGenerator_OUT1Freq,
                                  &window.QXGenerator_OUT2Type, &window.QXGenerator_OUT2Freq}) {
            box->onChange([this, box] { generator.Generator_ControlClick(box); });
        }
        // The frequency boxes need this second event, since finishing a typed text with Enter is
        // handled apart from a change of choice.
        for (FakeComboBox* box : {&window.QXGenerator_OUT1Freq, &window.QXGenerator_OUT2Freq}) {
            box->onTextEntered([this, box] { generator.Generator_FrequencyEntered(box); });
        }
        for (FakeCheckBox* box : {&window.QXGenerator_OUT1Value, &window.QXGenerator_OUT2Value,
                                  &window.QXGenerator_OUT3Value}) {
            box->onClick([this, box] { generator.Generator_ControlClick(box); });
        }
        window.AddrEdit.onChange([this] { generator.AddrEditChange(); });
        window.OutDataEdit.onChange([this] { generator.OutDataEditChange(); });
        generator.FormCreate();
    }

    void attach() { link.attach(InstrumentKind::Generator, device); }

    // The order matters: generator is built from link and window, so both must be declared before
    // it.
    FakeWindow window;
    Link link;
    Generator generator;
    std::shared_ptr<FakeHidDevice> device = std::make_shared<FakeHidDevice>("maker", "QXGenerator");
};

}  // namespace vantrel
